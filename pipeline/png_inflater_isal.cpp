// ISA-L's inflate with zlib's outcomes. ISA-L decodes the deflate blocks; the rest is
// done so that nothing differs from zlib:
// - the 2-byte zlib header and the Adler-32 at the end are read here, with zlib's tests;
// - every block header is first read by zlib (Z_TREES stops it there), because ISA-L
//   accepts some code sets that zlib refuses (incomplete ones, for one);
// - ISA-L gets one block at a time: told once it has read the header that the block
//   is the last, it stops at the block's end, and the next header's place is known;
// - where ISA-L and zlib might part, zlib takes over from the start of the current
//   block, from the block's input kept here and the 32 KiB of output before it: on any
//   ISA-L error (zlib then finds the fault, or finds that it cannot reach it yet), when
//   the room is filled (zlib goes on past it by its own rules) and when a block's input
//   outgrows what is kept. zlib then decodes on to the end of a block, and ISA-L
//   takes the block after it.
// - zlib decodes the first 32 KiB of output, where a distance can reach before the
//   start (ISA-L's test of that is not zlib's); zlib keeps a 32 KiB window whatever
//   the header's window size, so past that point every distance is in reach for both.
// - At the end of each input ISA-L may hold back up to two literals that zlib would
//   hand out; a copy of zlib's header state decodes them (CatchUp).
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "failures.h"
#include "png_inflater_zlib.h"
#include "vector_state.h"

namespace vantile {

namespace {

constexpr std::size_t kHistory = 32 * 1024;
constexpr std::size_t kOutputBlock = 64 * 1024;
// zlib's output goes out in smaller pieces: it is the rarer path, and memory is short.
constexpr std::size_t kZlibBlock = 16 * 1024;
// One block's input is kept until the block ends. zlib's encoders write blocks of
// at most 16 Ki symbols, well below this; larger blocks go to zlib.
constexpr std::size_t kKeptInput = 128 * 1024;

// The room is often "no limit": sums saturate.
std::uint64_t Plus(std::uint64_t a, std::uint64_t b) { return a > ~b ? ~std::uint64_t(0) : a + b; }

class IsalInflater final : public Inflater {
public:
    IsalInflater();
    ~IsalInflater() override;
    IsalInflater(const IsalInflater&) = delete;
    IsalInflater& operator=(const IsalInflater&) = delete;

    InflateStep Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink) override;

private:
    enum class Stage { kStreamHeader, kBlockHeader, kBlockBody, kZlib, kTrailer, kDone };

    InflateStatus Finish(InflateStatus status) {
        stage_ = Stage::kDone;
        done_ = status;
        return status;
    }
    InflateStatus Step(std::span<const std::uint8_t> input);
    // The stream position of a byte of this call's input or of the kept input.
    std::uint64_t Position(const std::uint8_t* byte) const {
        if (byte >= input_.data() && byte <= input_.data() + input_.size())
            return call_start_ + std::uint64_t(byte - input_.data());
        return kept_origin_ + std::uint64_t(byte - kept_.get());
    }
    // Reads the zlib header from the front of `input`, which it shortens.
    InflateStatus ReadStreamHeader(std::span<const std::uint8_t>& input);
    // Runs the stages on the kept input until more input or room is needed.
    InflateStatus Run();
    bool ReadBlockHeader(InflateStatus& status);
    void StartBody();
    bool DecodeBody(InflateStatus& status);
    void EndBlock();
    InflateStatus CatchUp();
    bool EndsInHeaderByte();
    InflateStatus TakeOver(std::span<const std::uint8_t> rest);
    // zlib decodes `first`, then `second`, until a block ends where ISA-L can go on.
    InflateStatus FeedZlib(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second);
    InflateStatus ReadTrailer(std::span<const std::uint8_t> input);
    void Deliver(const std::uint8_t* bytes, std::size_t count);

    Stage stage_ = Stage::kStreamHeader;
    InflateStatus done_ = InflateStatus::kOk;
    InflateSink* sink_ = nullptr;
    std::uint64_t room_ = 0;

    // Where this call's input begins in the stream, and where reading stopped short
    // of its end (the stream ended, or the room was filled and zlib had to write).
    std::span<const std::uint8_t> input_;
    std::uint64_t total_in_ = 0;
    std::uint64_t call_start_ = 0;
    std::uint64_t stopped_at_ = 0;
    bool stopped_ = false;

    std::uint8_t header_[6] = {};
    std::size_t header_size_ = 0;

    // The current block's input from its first byte; its first bit is bit `bit_`.
    std::unique_ptr<std::uint8_t[]> kept_ = std::make_unique<std::uint8_t[]>(kKeptInput);
    std::size_t kept_size_ = 0;
    std::uint64_t kept_origin_ = 0;  // the stream position of kept_[0]
    int bit_ = 0;
    bool last_block_ = false;
    std::size_t ahead_ = 0;  // output of this block handed out before ISA-L gave it
    bool header_read_ = false;       // ISA-L has read the block's header
    std::uint32_t body_input_ = 0;   // kept input held back from ISA-L until then

    // zlib reads each block header here first; it never writes output.
    z_stream headers_{};
    bool header_started_ = false;
    std::size_t header_at_ = 0;  // kept input zlib has taken

    std::unique_ptr<inflate_state> isal_ = std::make_unique<inflate_state>();
    // Output: the 32 KiB before `out_at_` are the history, ISA-L writes after it.
    std::vector<std::uint8_t> window_ = std::vector<std::uint8_t>(kHistory + kOutputBlock);
    std::size_t out_at_ = 0;
    std::uint64_t total_out_ = 0;
    std::uint32_t adler_ = 1;
    // The history as it was when the current block began, for a takeover by zlib: in
    // the window before `block_at_` until the window moves, then copied here.
    std::vector<std::uint8_t> block_history_ = std::vector<std::uint8_t>(kHistory);
    std::size_t block_history_size_ = 0;
    std::size_t block_at_ = 0;
    bool block_history_copied_ = false;
    const std::uint8_t* BlockHistory() const {
        return block_history_copied_ ? block_history_.data() : window_.data() + block_at_ - block_history_size_;
    }
    std::uint64_t block_out_ = 0;  // output of the current block handed out

    // zlib as it takes over a block and the rest of the stream (raw deflate).
    z_stream zlib_{};
    bool zlib_ready_ = false;
    std::vector<std::uint8_t> zlib_block_;
    std::uint64_t skip_ = 0;  // output zlib gives again, dropped

    std::uint8_t trailer_[4] = {};
    std::size_t trailer_size_ = 0;
};

IsalInflater::IsalInflater() {
    const int status = inflateInit2(&headers_, -MAX_WBITS);
    if (status != Z_OK) throw EPNGZLIBError(InflateStatusText(FromZlibStatus(status)));
}

IsalInflater::~IsalInflater() {
    inflateEnd(&headers_);
    if (zlib_ready_) inflateEnd(&zlib_);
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
    input_ = input;
    call_start_ = total_in_;
    total_in_ += input.size();
    stopped_ = false;
    sink_ = &sink;
    room_ = room;
    const InflateStatus status = Step(input);
    if (!stopped_) return {status, input.size()};
    const std::uint64_t used = stopped_at_ > call_start_ ? stopped_at_ - call_start_ : 0;
    return {status, static_cast<std::size_t>(std::min<std::uint64_t>(used, input.size()))};
}

InflateStatus IsalInflater::Step(std::span<const std::uint8_t> input) {
    if (stage_ == Stage::kStreamHeader) {
        const InflateStatus status = ReadStreamHeader(input);
        if (stage_ == Stage::kStreamHeader || stage_ == Stage::kDone) return status;
    }
    switch (stage_) {
        case Stage::kZlib: return FeedZlib(input, {});
        case Stage::kTrailer: return ReadTrailer(input);
        default: break;
    }
    if (input.size() > kKeptInput - kept_size_) return TakeOver(input);
    if (kept_size_ == 0 && !input.empty()) kept_origin_ = Position(input.data());
    if (!input.empty()) std::memcpy(kept_.get() + kept_size_, input.data(), input.size());
    kept_size_ += input.size();
    if (stage_ == Stage::kBlockBody) {
        if (header_read_)
            isal_->avail_in += static_cast<std::uint32_t>(input.size());
        else
            body_input_ += static_cast<std::uint32_t>(input.size());
    }
    return Run();
}

InflateStatus IsalInflater::ReadStreamHeader(std::span<const std::uint8_t>& input) {
    // zlib's order: the check bits, the method, the window size, then the dictionary.
    while (header_size_ < 2 && !input.empty()) {
        header_[header_size_++] = input.front();
        input = input.subspan(1);
    }
    if (header_size_ < 2) return InflateStatus::kOk;
    const unsigned cmf = header_[0], flg = header_[1];
    if ((cmf * 256 + flg) % 31 != 0 || (cmf & 0x0F) != Z_DEFLATED || (cmf >> 4) + 8 > MAX_WBITS)
        return Finish(InflateStatus::kDataError);
    if (flg & 0x20) {
        // zlib asks for the dictionary once it has read the dictionary's Adler-32.
        while (header_size_ < 6 && !input.empty()) {
            header_[header_size_++] = input.front();
            input = input.subspan(1);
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
                StartBody();
                break;
            case Stage::kBlockBody:
                if (!DecodeBody(status)) return status;
                EndBlock();
                break;
            case Stage::kZlib: return InflateStatus::kOk;
            case Stage::kTrailer: {
                const std::span<const std::uint8_t> rest(kept_.get(), kept_size_);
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
        inflateReset(&headers_);
        header_at_ = 0;
        if (bit_ != 0) {
            inflatePrime(&headers_, 8 - bit_, kept_[0] >> bit_);
            header_at_ = 1;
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

void IsalInflater::StartBody() {
    block_history_size_ = static_cast<std::size_t>(std::min<std::uint64_t>(total_out_, kHistory));
    block_at_ = out_at_;
    block_history_copied_ = false;
    block_out_ = 0;
    isal_inflate_init(isal_.get());
    isal_->crc_flag = ISAL_DEFLATE;
    if (block_history_size_ > 0)
        isal_inflate_set_dict(isal_.get(), window_.data() + out_at_ - block_history_size_,
                              static_cast<std::uint32_t>(block_history_size_));
    // The block begins at bit `bit_` of its first byte. ISA-L first gets only the
    // header's bytes: it picks its fastest tables for a block that is not the last,
    // and once it has read the header it is told that the block is the last, so
    // that it stops at the block's end.
    isal_->read_in = kept_[0] >> bit_;
    isal_->read_in_length = 8 - bit_;
    isal_->next_in = kept_.get() + 1;
    const std::size_t header_bytes = header_at_ > 0 ? header_at_ - 1 : 0;
    isal_->avail_in = static_cast<std::uint32_t>(header_bytes);
    body_input_ = static_cast<std::uint32_t>(kept_size_ - 1 - header_bytes);
    header_read_ = false;
    ahead_ = 0;
    stage_ = Stage::kBlockBody;
}

// True once ISA-L has ended the block.
bool IsalInflater::DecodeBody(InflateStatus& status) {
    for (;;) {
        if (room_ == 0) {
            status = TakeOver({});
            return false;
        }
        if (out_at_ + kOutputBlock > window_.size()) {
            if (!block_history_copied_) {
                std::memcpy(block_history_.data(), BlockHistory(), block_history_size_);
                block_history_copied_ = true;
            }
            const std::size_t keep = std::min<std::size_t>(out_at_, kHistory);
            std::memmove(window_.data(), window_.data() + out_at_ - keep, keep);
            out_at_ = keep;
        }
        std::uint8_t* const out = window_.data() + out_at_;
        isal_->next_out = out;
        isal_->avail_out = static_cast<std::uint32_t>(std::min<std::uint64_t>(kOutputBlock, Plus(room_, ahead_)));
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
        if (!header_read_) {
            const auto state = isal_->block_state;
            if ((state == ISAL_BLOCK_CODED || state == ISAL_BLOCK_TYPE0) && EndsInHeaderByte()) {
                status = TakeOver({});
                return false;
            }
            if (state == ISAL_BLOCK_CODED || state == ISAL_BLOCK_TYPE0) {
                isal_->bfinal = 1;
                isal_->avail_in += body_input_;
                body_input_ = 0;
                header_read_ = true;
                continue;
            }
            // The block ended within its header's last byte; an ISA-L that has begun
            // the next header leaves its place unknown, and zlib takes over.
            if (state == ISAL_BLOCK_NEW_HDR && !last_block_) return true;
            if (state != ISAL_BLOCK_INPUT_DONE && state != ISAL_BLOCK_FINISH) {
                status = TakeOver({});
                return false;
            }
            header_read_ = true;
            isal_->avail_in += body_input_;
            body_input_ = 0;
        }
        if (isal_->block_state == ISAL_BLOCK_FINISH) return true;
        if (isal_->avail_out == 0) continue;
        status = CatchUp();
        return false;  // needs input
    }
}

// ISA-L decodes up to three literals with one lookup and waits for all of their
// bits, where zlib hands out each literal whose bits are there. A copy of zlib's
// state for this block (it has read the header) decodes what ISA-L has left; ISA-L
// decodes those bytes again with the next input.
InflateStatus IsalInflater::CatchUp() {
    if (room_ == 0 || isal_->block_state != ISAL_BLOCK_CODED) return InflateStatus::kOk;
    z_stream tail{};
    if (inflateCopy(&tail, &headers_) != Z_OK) return Finish(InflateStatus::kMemoryError);
    inflatePrime(&tail, -1, 0);
    const std::uint64_t at = std::uint64_t(isal_->next_in - kept_.get()) * 8 - std::uint64_t(isal_->read_in_length);
    std::size_t byte = static_cast<std::size_t>(at / 8);
    if (at % 8 != 0) {
        inflatePrime(&tail, 8 - static_cast<int>(at % 8), kept_[byte] >> (at % 8));
        ++byte;
    }
    std::uint8_t out[16];
    tail.next_in = kept_.get() + byte;
    tail.avail_in = static_cast<uInt>(kept_size_ - byte);
    tail.next_out = out;
    tail.avail_out = static_cast<uInt>(std::min<std::uint64_t>(sizeof out, Plus(room_, ahead_)));
    const uInt offered = tail.avail_out;
    inflate(&tail, Z_BLOCK);
    const std::size_t produced = offered - tail.avail_out;
    inflateEnd(&tail);
    if (produced > ahead_) {
        Deliver(out + ahead_, produced - ahead_);
        room_ -= produced - ahead_;
        ahead_ = produced;
    }
    return InflateStatus::kOk;
}

// ISA-L reads on from the header into the bits left in its last byte. Should those
// bits end the block, ISA-L may have begun the next one, whose header zlib has not
// read: zlib, from where it stopped after the header, tells whether they do.
bool IsalInflater::EndsInHeaderByte() {
    const std::uint64_t header_end = std::uint64_t(header_at_) * 8 - std::uint64_t(headers_.data_type & 63);
    const std::uint64_t at = std::uint64_t(isal_->next_in - kept_.get()) * 8 - std::uint64_t(isal_->read_in_length);
    if (at <= header_end) return false;
    z_stream tail{};
    if (inflateCopy(&tail, &headers_) != Z_OK) return true;
    std::uint8_t out[16];
    tail.next_in = nullptr;
    tail.avail_in = 0;
    tail.next_out = out;
    tail.avail_out = sizeof out;
    inflate(&tail, Z_BLOCK);
    const bool ended = (tail.data_type & 128) != 0;
    inflateEnd(&tail);
    return ended;
}

void IsalInflater::EndBlock() {
    // ISA-L has read whole bytes ahead into its bit buffer; they are not used.
    const std::uint64_t end_bit =
        std::uint64_t(isal_->next_in - kept_.get()) * 8 - std::uint64_t(isal_->read_in_length);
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

InflateStatus IsalInflater::TakeOver(std::span<const std::uint8_t> rest) {
    if (!zlib_ready_) {
        const int status = inflateInit2(&zlib_, -MAX_WBITS);
        if (status != Z_OK) return Finish(FromZlibStatus(status));
        zlib_ready_ = true;
        zlib_block_.resize(kZlibBlock);
    }
    if (stage_ == Stage::kBlockHeader) {
        // ISA-L has not begun this block.
        block_history_size_ = static_cast<std::size_t>(std::min<std::uint64_t>(total_out_, kHistory));
        block_at_ = out_at_;
        block_history_copied_ = false;
        block_out_ = 0;
        header_started_ = false;
    }
    inflateReset(&zlib_);
    if (block_history_size_ > 0)
        inflateSetDictionary(&zlib_, BlockHistory(), static_cast<uInt>(block_history_size_));
    std::size_t from = 0;
    if (bit_ != 0 && kept_size_ > 0) {
        inflatePrime(&zlib_, 8 - bit_, kept_[0] >> bit_);
        from = 1;
    }
    stage_ = Stage::kZlib;
    // zlib decodes the block again from its start; what ISA-L handed out is dropped.
    skip_ = block_out_;
    return FeedZlib({kept_.get() + from, kept_size_ - from}, rest);
}

InflateStatus IsalInflater::FeedZlib(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
    struct Handing final : InflateSink {
        IsalInflater& self;
        explicit Handing(IsalInflater& s) : self(s) {}
        void Take(std::span<const std::uint8_t> bytes) override { self.Deliver(bytes.data(), bytes.size()); }
    } handing(*this);
    for (int part = 0; part < 2; ++part) {
        std::span<const std::uint8_t> in = part == 0 ? first : second;
        for (;;) {
            const int status = InflateAsOneCall(zlib_, in, skip_, room_, zlib_block_, handing, true);
            const std::size_t used = in.empty() ? 0 : static_cast<std::size_t>(zlib_.next_in - in.data());
            if (status == kZlibBlockEnded) {
                // zlib may hold whole bytes of the next block among its bits.
                const std::uint64_t end_bit = std::uint64_t(used) * 8 - std::uint64_t(zlib_.data_type & 63);
                const std::size_t byte = static_cast<std::size_t>(end_bit / 8);
                const std::size_t left = in.size() - byte + (part == 0 ? second.size() : 0);
                if (zlib_.data_type & 64) {
                    // The last block: the Adler-32 follows on the next byte boundary.
                    stage_ = Stage::kTrailer;
                    kept_size_ = 0;
                    const std::size_t at = static_cast<std::size_t>((end_bit + 7) / 8);
                    const InflateStatus trailer = ReadTrailer(in.subspan(at));
                    return trailer == InflateStatus::kOk && part == 0 ? ReadTrailer(second) : trailer;
                }
                if (total_out_ >= kHistory && left <= kKeptInput) {
                    // Beyond the first 32 KiB every distance is in reach: ISA-L goes on,
                    // with zlib's window as its history.
                    uInt history = 0;
                    inflateGetDictionary(&zlib_, window_.data(), &history);
                    out_at_ = history;
                    const std::uint64_t origin = Position(in.data() + byte);
                    std::memmove(kept_.get(), in.data() + byte, in.size() - byte);
                    kept_origin_ = origin;
                    kept_size_ = in.size() - byte;
                    if (part == 0 && !second.empty()) {
                        std::memcpy(kept_.get() + kept_size_, second.data(), second.size());
                        kept_size_ += second.size();
                    }
                    bit_ = static_cast<int>(end_bit % 8);
                    stage_ = Stage::kBlockHeader;
                    return Run();
                }
                in = in.subspan(used);
                continue;
            }
            if (status == Z_OK) {
                if (used < in.size()) {
                    // The room is filled and zlib must write to go on.
                    stopped_ = true;
                    stopped_at_ = Position(in.data() + used);
                    return InflateStatus::kOk;
                }
                break;
            }
            if (status != Z_STREAM_END) return Finish(FromZlibStatus(status));
            // Raw deflate ends on the byte after the last block: the Adler-32 comes next.
            stage_ = Stage::kTrailer;
            kept_size_ = 0;
            const InflateStatus trailer = ReadTrailer(in.subspan(used));
            return trailer == InflateStatus::kOk && part == 0 ? ReadTrailer(second) : trailer;
        }
    }
    kept_size_ = 0;
    return InflateStatus::kOk;
}

InflateStatus IsalInflater::ReadTrailer(std::span<const std::uint8_t> input) {
    std::size_t taken = 0;
    while (trailer_size_ < 4 && taken < input.size()) trailer_[trailer_size_++] = input[taken++];
    if (trailer_size_ < 4) return InflateStatus::kOk;
    // Nothing after the Adler-32 is read.
    if (taken > 0) {
        stopped_ = true;
        stopped_at_ = Position(input.data() + taken);
    }
    const std::uint32_t stored = std::uint32_t(trailer_[0]) << 24 | std::uint32_t(trailer_[1]) << 16 |
                                 std::uint32_t(trailer_[2]) << 8 | trailer_[3];
    return Finish(stored == adler_ ? InflateStatus::kStreamEnd : InflateStatus::kDataError);
}

}  // namespace

std::unique_ptr<Inflater> MakeIsalInflater() { return std::make_unique<IsalInflater>(); }

}  // namespace vantile
