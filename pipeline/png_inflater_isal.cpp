// ISA-L's inflate with zlib's outcomes. ISA-L decodes the deflate blocks; the rest is
// done so that nothing differs from zlib:
// - the 2-byte zlib header and the Adler-32 at the end are read here, with zlib's tests;
// - every block header is first read by zlib (Z_TREES stops it there), because ISA-L
//   accepts some code sets that zlib refuses (incomplete ones, for one);
// - ISA-L gets one block at a time as a stream of its own: the block's bits copied to
//   begin on a byte, its last-block bit set, so that ISA-L stops at the block's end
//   and the next header's place is known. A stored block that does not begin on a
//   byte goes to zlib, as the copy would move its data off the byte boundary;
// - where ISA-L and zlib might part, zlib takes over from the start of the current
//   block, from the block's input kept here and the 32 KiB of output before it: on any
//   ISA-L error (zlib then finds the fault, or finds that it cannot reach it yet), when
//   the room is filled (zlib goes on past it by its own rules) and when a block's input
//   outgrows what is kept. zlib then decodes on to the end of a block, and ISA-L
//   takes the block after it.
// - zlib decodes the first 32 KiB of output, where a distance can reach before the
//   start (ISA-L's test of that is not zlib's); zlib keeps a 32 KiB window whatever
//   the header's window size, so past that point every distance is in reach for both.
// - ISA-L gets whole bytes only, and at the end of each input may hold back symbols
//   whose bits are there; a copy of zlib's state after the block's header decodes
//   them, and ends the block itself when its end lies in those bits (CatchUp).
// Only ISA-L's documented interface is used: the input and output fields and
// crc_flag are set; block_state and read_in_length (the bits taken from next_in but
// not yet used) are read. Every position is an offset into one buffer.
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "failures.h"
#include "png_inflater_zlib.h"
#include "vector_state.h"

namespace vantile {

namespace {

constexpr std::size_t kHistory = 32 * 1024;
constexpr std::size_t kOutputBlock = 64 * 1024;
constexpr std::size_t kWindow = kHistory + kOutputBlock;
// The room a block starts with, the least room for an ISA-L call, and the room for
// what zlib decodes of ISA-L's held-back bits (a few hundred symbols at most).
constexpr std::size_t kBlockRoom = 32 * 1024;
constexpr std::size_t kIsalRoom = 4 * 1024;
constexpr std::size_t kTailRoom = 16 * 1024;
// zlib's output goes out in smaller pieces: it is the rarer path, and memory is short.
constexpr std::size_t kZlibBlock = 16 * 1024;
// One block's input is kept until the block ends. zlib's encoders write blocks of
// at most 16 Ki symbols, well below this; larger blocks go to zlib.
constexpr std::size_t kKeptInput = 128 * 1024;
// ISA-L takes the kept input in pieces of this size, each copied to begin on a byte.
constexpr std::size_t kAlignedPiece = 16 * 1024;
// Told that a block is the last, ISA-L makes slower code tables for it when no more
// than 4 KiB of input follow the start of its header (igzip's DOUBLE_SYM_THRESH).
// Such a block is begun again, once more input has come, from where ISA-L got to.
constexpr std::size_t kThinInput = 4 * 1024 + 64;

// The room is often "no limit": sums saturate.
std::uint64_t Plus(std::uint64_t a, std::uint64_t b) { return a > ~b ? ~std::uint64_t(0) : a + b; }

// Input bytes with the stream position of the first one.
struct Piece {
    std::span<const std::uint8_t> bytes;
    std::uint64_t origin = 0;
    Piece From(std::size_t offset) const { return {bytes.subspan(offset), origin + offset}; }
};

// A copy of a z_stream's state, ended with its owner.
struct ZlibCopy {
    z_stream z{};
    bool made = false;
    ~ZlibCopy() {
        if (made) inflateEnd(&z);
    }
};

class IsalInflater final : public Inflater {
public:
    IsalInflater() = default;
    ~IsalInflater() override;
    IsalInflater(const IsalInflater&) = delete;
    IsalInflater& operator=(const IsalInflater&) = delete;

    InflateStep Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink) override;
    void Reset() override;

private:
    enum class Stage { kStreamHeader, kBlockHeader, kBlockBody, kZlib, kTrailer, kDone };

    InflateStatus Finish(InflateStatus status) {
        stage_ = Stage::kDone;
        done_ = status;
        return status;
    }
    InflateStatus Step(Piece input);
    // Reads the zlib header from the front of `input`, which it shortens.
    InflateStatus ReadStreamHeader(Piece& input);
    // The buffers and zlib's header reader, made when ISA-L is first needed.
    InflateStatus MakeBuffers();
    // Runs the stages on the kept input until more input or room is needed.
    InflateStatus Run();
    bool ReadBlockHeader(InflateStatus& status);
    bool StartBody(InflateStatus& status);
    // Once ISA-L has used its input, copies it the next piece of its stream.
    void Refill();
    // The whole bytes of ISA-L's stream that the kept input holds.
    std::size_t StreamBytes() const { return static_cast<std::size_t>((std::uint64_t(kept_size_) * 8 - base_bit_) / 8); }
    // Begins the block again for ISA-L at the bit it has got to, the header before it.
    bool Restart();
    // True once the block has ended, at bit `end_bit` of the kept input.
    bool DecodeBody(InflateStatus& status, std::uint64_t& end_bit);
    bool CatchUp(InflateStatus& status, std::uint64_t& end_bit);
    // The bit of the kept input that ISA-L reads next.
    std::uint64_t IsalBit() const {
        const std::size_t given = aligned_from_ + static_cast<std::size_t>(isal_->next_in - aligned_.get());
        return std::uint64_t(given) * 8 - std::uint64_t(isal_->read_in_length) + base_bit_;
    }
    // Leaves at least `need` bytes of the window free after `out_at_`, moving its last
    // 32 KiB to the front. Within a block the block's history is copied out first.
    void MakeRoom(std::size_t need, bool within_block);
    void EndBlock(std::uint64_t end_bit);
    InflateStatus TakeOver(Piece rest);
    // zlib decodes `first`, then `second`, until a block ends where ISA-L can go on.
    InflateStatus FeedZlib(Piece first, Piece second);
    InflateStatus ReadTrailer(Piece input);
    void Deliver(const std::uint8_t* bytes, std::size_t count);

    Stage stage_ = Stage::kStreamHeader;
    InflateStatus done_ = InflateStatus::kOk;
    InflateSink* sink_ = nullptr;
    std::uint64_t room_ = 0;

    // Where this call's input begins in the stream, and where reading stopped short
    // of its end (the stream ended, or the room was filled and zlib had to write).
    std::uint64_t total_in_ = 0;
    std::uint64_t call_start_ = 0;
    std::uint64_t stopped_at_ = 0;
    bool stopped_ = false;

    std::uint8_t header_[6] = {};
    std::size_t header_size_ = 0;

    // The current block's input from its first byte; its first bit is bit `bit_`.
    std::unique_ptr<std::uint8_t[]> kept_;
    std::size_t kept_size_ = 0;
    std::uint64_t kept_origin_ = 0;  // the stream position of kept_[0]
    int bit_ = 0;
    bool last_block_ = false;
    // ISA-L's stream for the block: its header's first `prefix_bits_` bits, then the
    // kept input, so that the stream's bit q past them is the kept input's bit
    // `base_bit_` + q. Without a prefix the stream is the block from its first bit.
    // ISA-L has a piece of it from its byte `aligned_from_`, whole bytes only.
    std::unique_ptr<std::uint8_t[]> aligned_;
    std::size_t aligned_from_ = 0;
    std::size_t aligned_size_ = 0;
    std::uint64_t base_bit_ = 0;
    std::uint64_t prefix_bits_ = 0;
    bool dynamic_ = false;  // the block has its own code tables
    bool thin_ = false;     // ISA-L made them from little input
    std::size_t ahead_ = 0;  // output of this block handed out before ISA-L gave it

    // zlib reads each block header here first; it never writes output.
    z_stream headers_{};
    bool headers_ready_ = false;
    bool header_started_ = false;
    std::size_t header_at_ = 0;  // kept input zlib has taken

    std::unique_ptr<inflate_state> isal_;
    // Output: the 32 KiB before `out_at_` are the history, ISA-L writes after it.
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t out_at_ = 0;
    std::uint64_t total_out_ = 0;
    std::uint32_t adler_ = 1;
    // The history as it was when the current block began, for a takeover by zlib: in
    // the window before `block_at_` until the window moves, then copied here.
    std::unique_ptr<std::uint8_t[]> block_history_;
    std::size_t block_history_size_ = 0;
    std::size_t block_at_ = 0;
    bool block_history_copied_ = false;
    const std::uint8_t* BlockHistory() const {
        return block_history_copied_ ? block_history_.get() : window_.get() + block_at_ - block_history_size_;
    }
    std::uint64_t block_out_ = 0;  // output of the current block handed out

    // zlib as it takes over a block and the rest of the stream (raw deflate).
    z_stream zlib_{};
    bool zlib_ready_ = false;
    std::unique_ptr<std::uint8_t[]> zlib_block_;
    std::uint64_t skip_ = 0;  // output zlib gives again, dropped

    std::uint8_t trailer_[4] = {};
    std::size_t trailer_size_ = 0;
};

IsalInflater::~IsalInflater() {
    if (headers_ready_) inflateEnd(&headers_);
    if (zlib_ready_) inflateEnd(&zlib_);
}

void IsalInflater::Reset() {
    // Buffers and zlib's states stay for the next stream; both are reset before use.
    stage_ = Stage::kStreamHeader;
    done_ = InflateStatus::kOk;
    total_in_ = call_start_ = stopped_at_ = 0;
    stopped_ = false;
    header_size_ = 0;
    kept_size_ = 0;
    kept_origin_ = 0;
    bit_ = 0;
    last_block_ = false;
    aligned_from_ = aligned_size_ = 0;
    base_bit_ = prefix_bits_ = 0;
    dynamic_ = thin_ = false;
    ahead_ = 0;
    header_started_ = false;
    header_at_ = 0;
    out_at_ = 0;
    total_out_ = 0;
    adler_ = 1;
    block_history_size_ = 0;
    block_at_ = 0;
    block_history_copied_ = false;
    block_out_ = 0;
    skip_ = 0;
    trailer_size_ = 0;
}

InflateStatus IsalInflater::MakeBuffers() {
    if (headers_ready_) return InflateStatus::kOk;
    // Left uninitialised: every byte is written before it is read.
    kept_.reset(new std::uint8_t[kKeptInput]);
    aligned_.reset(new std::uint8_t[kAlignedPiece]);
    window_.reset(new std::uint8_t[kWindow]);
    block_history_.reset(new std::uint8_t[kHistory]);
    isal_.reset(new inflate_state);
    const int status = inflateInit2(&headers_, -MAX_WBITS);
    if (status != Z_OK) return Finish(FromZlibStatus(status));
    headers_ready_ = true;
    return InflateStatus::kOk;
}

void IsalInflater::Deliver(const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    adler_ = isal_adler32(adler_, bytes, count);
    ClearUpperVectorHalves();
    sink_->Take({bytes, count});
    total_out_ += count;
    block_out_ += count;
}

InflateStep IsalInflater::Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink) {
    if (stage_ == Stage::kDone) return {done_, 0};
    call_start_ = total_in_;
    total_in_ += input.size();
    stopped_ = false;
    sink_ = &sink;
    room_ = room;
    const InflateStatus status = Step({input, call_start_});
    if (!stopped_) return {status, input.size()};
    const std::uint64_t used = stopped_at_ > call_start_ ? stopped_at_ - call_start_ : 0;
    return {status, static_cast<std::size_t>(std::min<std::uint64_t>(used, input.size()))};
}

InflateStatus IsalInflater::Step(Piece input) {
    if (stage_ == Stage::kStreamHeader) {
        const InflateStatus status = ReadStreamHeader(input);
        if (stage_ == Stage::kStreamHeader || stage_ == Stage::kDone) return status;
    }
    switch (stage_) {
        case Stage::kZlib: return FeedZlib(input, {});
        case Stage::kTrailer: return ReadTrailer(input);
        default: break;
    }
    // zlib decodes the first 32 KiB straight from the input: a small picture never
    // needs ISA-L's state or the buffers.
    if (stage_ == Stage::kBlockHeader && total_out_ < kHistory && kept_size_ == 0) return TakeOver(input);
    if (input.bytes.size() > kKeptInput - kept_size_) return TakeOver(input);
    if (!input.bytes.empty()) {
        if (kept_size_ == 0) kept_origin_ = input.origin;
        std::memcpy(kept_.get() + kept_size_, input.bytes.data(), input.bytes.size());
        kept_size_ += input.bytes.size();
    }
    return Run();
}

InflateStatus IsalInflater::ReadStreamHeader(Piece& input) {
    // zlib's order: the check bits, the method, the window size, then the dictionary.
    while (header_size_ < 2 && !input.bytes.empty()) {
        header_[header_size_++] = input.bytes.front();
        input = input.From(1);
    }
    if (header_size_ < 2) return InflateStatus::kOk;
    const unsigned cmf = header_[0], flg = header_[1];
    if ((cmf * 256 + flg) % 31 != 0 || (cmf & 0x0F) != Z_DEFLATED || (cmf >> 4) + 8 > MAX_WBITS)
        return Finish(InflateStatus::kDataError);
    if (flg & 0x20) {
        // zlib asks for the dictionary once it has read the dictionary's Adler-32.
        while (header_size_ < 6 && !input.bytes.empty()) {
            header_[header_size_++] = input.bytes.front();
            input = input.From(1);
        }
        return header_size_ < 6 ? InflateStatus::kOk : Finish(InflateStatus::kNeedDictionary);
    }
    stage_ = Stage::kBlockHeader;
    return InflateStatus::kOk;
}

InflateStatus IsalInflater::Run() {
    for (;;) {
        InflateStatus status = InflateStatus::kOk;
        switch (stage_) {
            case Stage::kBlockHeader:
                // zlib decodes the first 32 KiB, where a distance may reach before the start.
                if (total_out_ < kHistory) return TakeOver({});
                if (!ReadBlockHeader(status)) return status;
                if (!StartBody(status)) return status;
                break;
            case Stage::kBlockBody: {
                std::uint64_t end_bit = 0;
                if (!DecodeBody(status, end_bit)) return status;
                EndBlock(end_bit);
                break;
            }
            case Stage::kZlib: return InflateStatus::kOk;
            case Stage::kTrailer: {
                const Piece rest{{kept_.get(), kept_size_}, kept_origin_};
                kept_size_ = 0;
                return ReadTrailer(rest);
            }
            case Stage::kDone: return done_;
            default: return status;
        }
    }
}

// True once zlib has read the whole header and found it sound.
bool IsalInflater::ReadBlockHeader(InflateStatus& status) {
    if (!header_started_) {
        if (kept_size_ == 0) return false;
        int result = inflateReset(&headers_);
        header_at_ = 0;
        if (result == Z_OK && bit_ != 0) {
            result = inflatePrime(&headers_, 8 - bit_, kept_[0] >> bit_);
            header_at_ = 1;
        }
        if (result != Z_OK) {
            status = Finish(FromZlibStatus(result));
            return false;
        }
        header_started_ = true;
    }
    std::uint8_t unused = 0;
    headers_.next_in = kept_.get() + header_at_;
    headers_.avail_in = static_cast<uInt>(kept_size_ - header_at_);
    headers_.next_out = &unused;
    headers_.avail_out = 0;
    const int result = inflate(&headers_, Z_TREES);
    header_at_ = kept_size_ - headers_.avail_in;
    if (result != Z_OK && result != Z_BUF_ERROR) {
        status = Finish(FromZlibStatus(result));
        return false;
    }
    // zlib adds 256 to data_type where the header ends, 64 when the block is the last.
    if ((headers_.data_type & 256) == 0) return false;
    last_block_ = (headers_.data_type & 64) != 0;
    header_started_ = false;
    return true;
}

bool IsalInflater::StartBody(InflateStatus& status) {
    // The block type is the two bits after the last-block bit; the header is whole.
    const unsigned first_bits = (kept_[0] | (kept_size_ > 1 ? unsigned(kept_[1]) << 8 : 0u)) >> bit_;
    const unsigned type = (first_bits >> 1) & 3;
    if (type == 0 && bit_ != 0) {
        status = TakeOver({});
        return false;
    }
    // The window moves between blocks where it can: the block's history then stays in it.
    MakeRoom(kBlockRoom, false);
    block_history_size_ = static_cast<std::size_t>(std::min<std::uint64_t>(total_out_, kHistory));
    block_at_ = out_at_;
    block_history_copied_ = false;
    block_out_ = 0;
    ahead_ = 0;
    isal_inflate_init(isal_.get());
    isal_->crc_flag = ISAL_DEFLATE;
    if (block_history_size_ > 0 &&
        isal_inflate_set_dict(isal_.get(), window_.get() + out_at_ - block_history_size_,
                              static_cast<std::uint32_t>(block_history_size_)) != COMP_OK) {
        status = TakeOver({});
        return false;
    }
    aligned_from_ = aligned_size_ = 0;
    base_bit_ = std::uint64_t(bit_);
    prefix_bits_ = 0;
    dynamic_ = type == 2;
    isal_->next_in = aligned_.get();
    isal_->avail_in = 0;
    stage_ = Stage::kBlockBody;
    return true;
}

bool IsalInflater::Restart() {
    const std::uint64_t at = IsalBit();
    const std::uint64_t header_end = std::uint64_t(header_at_) * 8 - std::uint64_t(headers_.data_type & 63);
    isal_inflate_init(isal_.get());
    isal_->crc_flag = ISAL_DEFLATE;
    // The history is ISA-L's output so far.
    const std::size_t history = std::min<std::size_t>(out_at_, kHistory);
    if (isal_inflate_set_dict(isal_.get(), window_.get() + out_at_ - history, static_cast<std::uint32_t>(history)) !=
        COMP_OK)
        return false;
    prefix_bits_ = header_end - std::uint64_t(bit_);
    base_bit_ = at - prefix_bits_;
    aligned_from_ = aligned_size_ = 0;
    isal_->next_in = aligned_.get();
    isal_->avail_in = 0;
    return true;
}

void IsalInflater::Refill() {
    if (isal_->avail_in != 0) return;
    const std::size_t from = aligned_from_ + aligned_size_;
    if (from >= StreamBytes()) return;
    const std::size_t count = std::min(kAlignedPiece, StreamBytes() - from);
    const std::uint8_t* __restrict const in = kept_.get() + base_bit_ / 8 + from;
    std::uint8_t* __restrict const out = aligned_.get();
    const unsigned down = static_cast<unsigned>(base_bit_ % 8);
    if (down == 0) {
        std::memcpy(out, in, count);
    } else {
        // Eight bytes a step, as one little-endian word and the byte after it (the
        // kept input holds one byte past `count`).
        const unsigned up = 8 - down;
        std::size_t i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= count; i += 8) {
                std::uint64_t word;
                std::memcpy(&word, in + i, 8);
                word = word >> down | std::uint64_t(in[i + 8]) << (64 - down);
                std::memcpy(out + i, &word, 8);
            }
        }
        for (; i < count; ++i) out[i] = static_cast<std::uint8_t>(in[i] >> down | in[i + 1] << up);
    }
    // The header's bits, from the block's first one, go before the rest.
    for (std::size_t j = from; j * 8 < prefix_bits_ && j < from + count; ++j) {
        const std::uint8_t* const header = kept_.get() + j;
        const unsigned next = j + 1 < kept_size_ ? header[1] : 0u;
        const auto bits = static_cast<std::uint8_t>(bit_ == 0 ? header[0] : header[0] >> bit_ | next << (8 - bit_));
        const std::uint64_t left = prefix_bits_ - j * 8;
        const auto mask = static_cast<std::uint8_t>(left >= 8 ? 0xFF : (1u << left) - 1);
        out[j - from] = static_cast<std::uint8_t>((bits & mask) | (out[j - from] & ~mask));
    }
    if (from == 0) {
        // Told the block is the last, ISA-L stops at its end.
        out[0] |= 1;
        thin_ = dynamic_ && count <= kThinInput;
    }
    aligned_from_ = from;
    aligned_size_ = count;
    isal_->next_in = out;
    isal_->avail_in = static_cast<std::uint32_t>(count);
}

void IsalInflater::MakeRoom(std::size_t need, bool within_block) {
    if (out_at_ + need <= kWindow) return;
    if (within_block && !block_history_copied_) {
        std::memcpy(block_history_.get(), BlockHistory(), block_history_size_);
        block_history_copied_ = true;
    }
    const std::size_t keep = std::min<std::size_t>(out_at_, kHistory);
    std::memmove(window_.get(), window_.get() + out_at_ - keep, keep);
    out_at_ = keep;
}

bool IsalInflater::DecodeBody(InflateStatus& status, std::uint64_t& end_bit) {
    for (;;) {
        if (room_ == 0) {
            status = TakeOver({});
            return false;
        }
        if (thin_ && isal_->avail_in == 0 && isal_->block_state == ISAL_BLOCK_CODED &&
            StreamBytes() - (aligned_from_ + aligned_size_) > kThinInput && !Restart()) {
            status = TakeOver({});
            return false;
        }
        Refill();
        MakeRoom(kIsalRoom, true);
        std::uint8_t* const out = window_.get() + out_at_;
        isal_->next_out = out;
        isal_->avail_out = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::min(kOutputBlock, kWindow - out_at_), Plus(room_, ahead_)));
        const std::uint32_t offered = isal_->avail_out;
        const int result = isal_inflate(isal_.get());
        ClearUpperVectorHalves();
        const std::size_t produced = offered - isal_->avail_out;
        // What zlib handed out ahead of ISA-L comes again: it goes to the history only.
        const std::size_t again = std::min(ahead_, produced);
        ahead_ -= again;
        Deliver(out + again, produced - again);
        room_ -= produced - again;
        out_at_ += produced;
        if (result != ISAL_DECOMP_OK) {
            status = TakeOver({});
            return false;
        }
        if (isal_->block_state == ISAL_BLOCK_FINISH) {
            end_bit = IsalBit();
            return true;
        }
        if (isal_->avail_out == 0) continue;
        if (isal_->avail_in == 0 && aligned_from_ + aligned_size_ < StreamBytes()) continue;
        return CatchUp(status, end_bit);  // ISA-L needs more input
    }
}

// ISA-L waits for the bits of several symbols at once, and has only whole bytes, where
// zlib hands out each symbol whose bits are there. A copy of zlib's state for this
// block (it has read the header) decodes what ISA-L has left into the window after
// ISA-L's output; ISA-L decodes those bytes again with the next input. Should the
// block end there, it has ended: its end is zlib's.
bool IsalInflater::CatchUp(InflateStatus& status, std::uint64_t& end_bit) {
    const auto state = isal_->block_state;
    // In a stored block ISA-L hands out each byte as it comes.
    if (state != ISAL_BLOCK_CODED && state != ISAL_BLOCK_NEW_HDR && state != ISAL_BLOCK_HDR) return false;
    // Within the header, ISA-L has decoded nothing yet: zlib goes on from the header's
    // end, where it stopped, or from where the block was begun again.
    const bool from_header = state != ISAL_BLOCK_CODED && prefix_bits_ == 0;
    const std::uint64_t from = state == ISAL_BLOCK_CODED ? IsalBit() : base_bit_ + prefix_bits_;
    MakeRoom(kTailRoom, true);
    std::uint8_t* const out = window_.get() + out_at_;
    const std::uint64_t limit = std::min<std::uint64_t>(kWindow - out_at_, Plus(room_, ahead_));
    std::size_t produced = 0;
    int result = Z_OK;
    ZlibCopy tail;
    // Without the history a match fails as too far back; only then is it given.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (tail.made) inflateEnd(&tail.z);
        tail.made = false;
        if (inflateCopy(&tail.z, &headers_) != Z_OK) {
            status = Finish(InflateStatus::kMemoryError);
            return false;
        }
        tail.made = true;
        std::size_t byte = header_at_;
        result = Z_OK;
        if (!from_header) {
            byte = static_cast<std::size_t>(from / 8);
            const int bit = static_cast<int>(from % 8);
            result = inflatePrime(&tail.z, -1, 0);
            if (result == Z_OK && bit != 0) {
                result = inflatePrime(&tail.z, 8 - bit, kept_[byte] >> bit);
                ++byte;
            }
        }
        if (result == Z_OK && attempt == 1) {
            const std::size_t history = std::min<std::size_t>(out_at_, kHistory);
            result = inflateSetDictionary(&tail.z, window_.get() + out_at_ - history, static_cast<uInt>(history));
        }
        if (result != Z_OK) {
            status = Finish(FromZlibStatus(result));
            return false;
        }
        tail.z.next_in = kept_.get() + byte;
        tail.z.avail_in = static_cast<uInt>(kept_size_ - byte);
        tail.z.next_out = out;
        tail.z.avail_out = static_cast<uInt>(limit);
        result = inflate(&tail.z, Z_BLOCK);
        produced = static_cast<std::size_t>(limit - tail.z.avail_out);
        if (result != Z_DATA_ERROR) break;
    }
    // No progress is not a fault.
    if (result == Z_BUF_ERROR) result = Z_OK;
    if (result != Z_OK) {
        // zlib alone meets the fault in this input: zlib from the block's start shows it.
        if (result == Z_DATA_ERROR) {
            status = TakeOver({});
            return false;
        }
        status = Finish(FromZlibStatus(result));
        return false;
    }
    if (produced > ahead_) {
        Deliver(out + ahead_, produced - ahead_);
        room_ -= produced - ahead_;
        ahead_ = produced;
    }
    if (tail.z.data_type & 128) {
        // The block has ended: what zlib gave is its last output.
        out_at_ += produced;
        ahead_ = 0;
        end_bit = std::uint64_t(kept_size_ - tail.z.avail_in) * 8 - std::uint64_t(tail.z.data_type & 63);
        return true;
    }
    // With the room filled zlib reads on by its own rules.
    if (room_ == 0 || tail.z.avail_out == 0) status = TakeOver({});
    return false;
}

void IsalInflater::EndBlock(std::uint64_t end_bit) {
    // ISA-L has read whole bytes ahead into its bit buffer; they are not used.
    std::size_t byte = static_cast<std::size_t>(end_bit / 8);
    const int bit = static_cast<int>(end_bit % 8);
    // The Adler-32 follows the last block on the next byte boundary.
    if (last_block_ && bit != 0) ++byte;
    std::memmove(kept_.get(), kept_.get() + byte, kept_size_ - byte);
    kept_size_ -= byte;
    kept_origin_ += byte;
    bit_ = bit;
    stage_ = last_block_ ? Stage::kTrailer : Stage::kBlockHeader;
}

InflateStatus IsalInflater::TakeOver(Piece rest) {
    if (!zlib_ready_) {
        const int status = inflateInit2(&zlib_, -MAX_WBITS);
        if (status != Z_OK) return Finish(FromZlibStatus(status));
        zlib_ready_ = true;
        zlib_block_.reset(new std::uint8_t[kZlibBlock]);
    }
    if (stage_ == Stage::kBlockHeader) {
        // ISA-L has not begun this block.
        block_history_size_ = static_cast<std::size_t>(std::min<std::uint64_t>(total_out_, kHistory));
        block_at_ = out_at_;
        block_history_copied_ = false;
        block_out_ = 0;
        header_started_ = false;
    }
    int result = inflateReset(&zlib_);
    if (result == Z_OK && block_history_size_ > 0)
        result = inflateSetDictionary(&zlib_, BlockHistory(), static_cast<uInt>(block_history_size_));
    std::size_t from = 0;
    if (result == Z_OK && bit_ != 0 && kept_size_ > 0) {
        result = inflatePrime(&zlib_, 8 - bit_, kept_[0] >> bit_);
        from = 1;
    }
    if (result != Z_OK) return Finish(FromZlibStatus(result));
    stage_ = Stage::kZlib;
    // zlib decodes the block again from its start; what ISA-L handed out is dropped.
    skip_ = block_out_;
    const Piece kept{{kept_.get(), kept_size_}, kept_origin_};
    return FeedZlib(kept.From(from), rest);
}

InflateStatus IsalInflater::FeedZlib(Piece first, Piece second) {
    struct Handing final : InflateSink {
        IsalInflater& self;
        explicit Handing(IsalInflater& s) : self(s) {}
        void Take(std::span<const std::uint8_t> bytes) override { self.Deliver(bytes.data(), bytes.size()); }
    } handing(*this);
    for (int part = 0; part < 2; ++part) {
        Piece in = part == 0 ? first : second;
        for (;;) {
            const int status =
                InflateAsOneCall(zlib_, in.bytes, skip_, room_, {zlib_block_.get(), kZlibBlock}, handing, true);
            const std::size_t used = in.bytes.empty() ? 0 : static_cast<std::size_t>(zlib_.next_in - in.bytes.data());
            if (status == kZlibBlockEnded) {
                // zlib may hold whole bytes of the next block among its bits.
                const std::uint64_t end_bit = std::uint64_t(used) * 8 - std::uint64_t(zlib_.data_type & 63);
                const std::size_t byte = static_cast<std::size_t>(end_bit / 8);
                const std::size_t left = in.bytes.size() - byte + (part == 0 ? second.bytes.size() : 0);
                if (zlib_.data_type & 64) {
                    // The last block: the Adler-32 follows on the next byte boundary.
                    stage_ = Stage::kTrailer;
                    kept_size_ = 0;
                    const std::size_t at = static_cast<std::size_t>((end_bit + 7) / 8);
                    const InflateStatus trailer = ReadTrailer(in.From(at));
                    return trailer == InflateStatus::kOk && part == 0 ? ReadTrailer(second) : trailer;
                }
                if (total_out_ >= kHistory && left <= kKeptInput) {
                    // Beyond the first 32 KiB every distance is in reach: ISA-L goes on,
                    // with zlib's window as its history.
                    const InflateStatus made = MakeBuffers();
                    if (made != InflateStatus::kOk) return made;
                    uInt history = 0;
                    const int result = inflateGetDictionary(&zlib_, window_.get(), &history);
                    if (result != Z_OK) return Finish(FromZlibStatus(result));
                    out_at_ = history;
                    // `in` may be the kept input itself.
                    std::memmove(kept_.get(), in.bytes.data() + byte, in.bytes.size() - byte);
                    kept_origin_ = in.origin + byte;
                    kept_size_ = in.bytes.size() - byte;
                    if (part == 0 && !second.bytes.empty()) {
                        std::memcpy(kept_.get() + kept_size_, second.bytes.data(), second.bytes.size());
                        kept_size_ += second.bytes.size();
                    }
                    bit_ = static_cast<int>(end_bit % 8);
                    stage_ = Stage::kBlockHeader;
                    return Run();
                }
                in = in.From(used);
                continue;
            }
            if (status == Z_OK) {
                if (used < in.bytes.size()) {
                    // The room is filled and zlib must write to go on.
                    stopped_ = true;
                    stopped_at_ = in.origin + used;
                    return InflateStatus::kOk;
                }
                break;
            }
            if (status != Z_STREAM_END) return Finish(FromZlibStatus(status));
            // Raw deflate ends on the byte after the last block: the Adler-32 comes next.
            stage_ = Stage::kTrailer;
            kept_size_ = 0;
            const InflateStatus trailer = ReadTrailer(in.From(used));
            return trailer == InflateStatus::kOk && part == 0 ? ReadTrailer(second) : trailer;
        }
    }
    kept_size_ = 0;
    return InflateStatus::kOk;
}

InflateStatus IsalInflater::ReadTrailer(Piece input) {
    std::size_t taken = 0;
    while (trailer_size_ < 4 && taken < input.bytes.size()) trailer_[trailer_size_++] = input.bytes[taken++];
    if (trailer_size_ < 4) return InflateStatus::kOk;
    // Nothing after the Adler-32 is read.
    if (taken > 0) {
        stopped_ = true;
        stopped_at_ = input.origin + taken;
    }
    const std::uint32_t stored = std::uint32_t(trailer_[0]) << 24 | std::uint32_t(trailer_[1]) << 16 |
                                 std::uint32_t(trailer_[2]) << 8 | trailer_[3];
    return Finish(stored == adler_ ? InflateStatus::kStreamEnd : InflateStatus::kDataError);
}

}  // namespace

std::unique_ptr<Inflater> MakeIsalInflater() { return std::make_unique<IsalInflater>(); }

}  // namespace vantile
