// One deflate block decoded by ISA-L, from zlib's reading of its header to its end.
#include <algorithm>

#include "png_inflater_isal.h"
#include "png_inflater_zlib.h"

namespace vantile {
namespace isal_inflater {

namespace {

// The room a block starts with, the least room for an ISA-L call, and the room for
// what zlib decodes of ISA-L's held-back bits (a few hundred symbols at most).
constexpr std::size_t kBlockRoom = 32 * 1024;
constexpr std::size_t kIsalRoom = 4 * 1024;
constexpr std::size_t kTailRoom = 16 * 1024;
// Told that a block is the last, ISA-L makes slower code tables for it when no more
// than 4 KiB of input follow the start of its header (igzip's DOUBLE_SYM_THRESH), and
// the slowest, one symbol a lookup, for 2 KiB or less (SINGLE_SYM_THRESH). A block
// begun on 2 KiB or less is begun again, once more than 4 KiB have come, from where
// ISA-L got to; between the two, a new start (the dictionary copied in, the tables
// made again) costs more than the two-symbol tables lose.
constexpr std::size_t kThinInput = 4 * 1024 + 64;
constexpr std::size_t kSlowestInput = 2 * 1024 + 64;

}  // namespace

bool IsalInflater::StartBody(InflateStatus& status) {
    // The block type is the two bits after the last-block bit; the header is whole.
    const unsigned first_bits = (kept_.bytes[0] | (kept_.size > 1 ? unsigned(kept_.bytes[1]) << 8 : 0u)) >> kept_.bit;
    const unsigned type = (first_bits >> 1) & 3;
    if (type == 0 && kept_.bit != 0) {
        status = TakeOver({});
        return false;
    }
    // The window moves between blocks where it can: the block's history then stays in it.
    window_.MakeRoom(kBlockRoom, false);
    window_.BeginBlock(total_out_);
    block_out_ = 0;
    ahead_ = 0;
    if (!StartIsal(window_.BlockHistory())) {
        status = TakeOver({});
        return false;
    }
    // ISA-L reads the block where it lies: the first byte's bits, from the block's
    // first one with its last-block bit set, are ISA-L's bit buffer.
    isal_->next_in = aligned_.BeginInPlace(kept_);
    isal_->read_in = std::uint64_t(kept_.bytes[0] >> kept_.bit) | 1;
    isal_->read_in_length = 8 - kept_.bit;
    dynamic_ = type == 2;
    stage_ = Stage::kBlockBody;
    return true;
}

bool IsalInflater::StartIsal(std::span<const std::uint8_t> history) {
    // A block whose codes reach less far back needs no more of the history: a
    // picture's rows of few bytes often reach back only a pixel or two.
    if (own_codes_ && codes_.MaxDistance() < history.size()) history = history.last(codes_.MaxDistance());
    isal_calls_->inflate_init(isal_.get());
    isal_->crc_flag = ISAL_DEFLATE;
    isal_->next_in = aligned_.bytes.get();
    isal_->avail_in = 0;
    // ISA-L only reads the dictionary, though its pointer is not const.
    auto* const dictionary = const_cast<std::uint8_t*>(history.data());
    return history.empty() ||
           isal_calls_->inflate_set_dict(isal_.get(), dictionary, static_cast<std::uint32_t>(history.size())) == COMP_OK;
}

bool IsalInflater::Restart() {
    const std::uint64_t at = IsalBit();
    // The history is ISA-L's output so far.
    if (!StartIsal(window_.History())) return false;
    const std::uint64_t prefix = HeaderEndBit() - std::uint64_t(kept_.bit);
    aligned_.Begin(at - prefix, prefix);
    return true;
}

void IsalInflater::Refill() {
    if (isal_->avail_in != 0) return;
    const bool first = aligned_.size == 0;
    std::size_t count = 0;
    std::uint8_t* const piece = aligned_.Next(kept_, count);
    if (count == 0) return;
    if (first) thin_ = dynamic_ && count <= kSlowestInput;
    isal_->next_in = piece;
    isal_->avail_in = static_cast<std::uint32_t>(count);
}

bool IsalInflater::DecodeBody(InflateStatus& status, std::uint64_t& end_bit) {
    for (;;) {
        if (room_ == 0) {
            status = TakeOver({});
            return false;
        }
        if (thin_ && isal_->avail_in == 0 && isal_->block_state == ISAL_BLOCK_CODED &&
            aligned_.Bytes(kept_) - (aligned_.from + aligned_.size) > kThinInput && !Restart()) {
            status = TakeOver({});
            return false;
        }
        Refill();
        if (CallIsal() != ISAL_DECOMP_OK) {
            status = TakeOver({});
            return false;
        }
        if (isal_->block_state == ISAL_BLOCK_FINISH) {
            end_bit = IsalBit();
            return true;
        }
        if (isal_->avail_out == 0) continue;
        if (isal_->avail_in == 0 && aligned_.from + aligned_.size < aligned_.Bytes(kept_)) continue;
        return CatchUp(status, end_bit);  // ISA-L needs more input
    }
}

int IsalInflater::CallIsal() {
    window_.MakeRoom(kIsalRoom, true);
    std::uint8_t* const out = window_.Next();
    isal_->next_out = out;
    isal_->avail_out = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::min(kOutputBlock, window_.Free()), Plus(room_, ahead_)));
    const std::uint32_t offered = isal_->avail_out;
    const int result = isal_calls_->inflate(isal_.get());
    ClearUpperVectorHalves();
    const std::size_t produced = offered - isal_->avail_out;
    // What zlib handed out ahead of ISA-L comes again: it goes to the history only.
    const std::size_t again = std::min(ahead_, produced);
    ahead_ -= again;
    Deliver(out + again, produced - again);
    room_ -= produced - again;
    window_.Advance(produced);
    return result;
}

// ISA-L waits for the bits of several symbols at once, and has only whole bytes, where
// zlib hands out each symbol whose bits are there. The block's codes read here, or a
// copy of zlib's state for this block (it has read the header), decode what ISA-L has
// left into the window after ISA-L's output; ISA-L decodes those bytes again with the
// next input. Should the block end there, it has ended: its end is zlib's.
bool IsalInflater::CatchUp(InflateStatus& status, std::uint64_t& end_bit) {
    const auto state = isal_->block_state;
    // In a stored block ISA-L hands out each byte as it comes.
    if (state != ISAL_BLOCK_CODED && state != ISAL_BLOCK_NEW_HDR && state != ISAL_BLOCK_HDR) return false;
    // Within the header, ISA-L has decoded nothing yet: zlib goes on from the header's
    // end, where it stopped, or from where the block was begun again.
    const bool from_header = state != ISAL_BLOCK_CODED && aligned_.prefix_bits == 0;
    const std::uint64_t from = state == ISAL_BLOCK_CODED ? IsalBit() : aligned_.base_bit + aligned_.prefix_bits;
    window_.MakeRoom(kTailRoom, true);
    std::uint8_t* const out = window_.Next();
    const auto limit = static_cast<std::size_t>(std::min<std::uint64_t>(window_.Free(), Plus(room_, ahead_)));
    BlockHeaderReader::Tail tail;
    if (own_codes_) {
        const BlockCodes::Tail own = codes_.Decode(kept_, from_header ? codes_.EndBit() : from, window_.History(), {out, limit});
        tail.result = own.fault ? Z_DATA_ERROR : Z_OK;
        tail.produced = own.produced;
        tail.ended = own.ended;
        tail.end_bit = own.end_bit;
        tail.filled = own.filled;
    } else {
        tail = headers_.DecodeTail(kept_, from_header, from, window_.History(), {out, limit});
    }
    if (tail.result != Z_OK) {
        // zlib alone meets the fault in this input: zlib from the block's start shows it.
        status = tail.set_up && tail.result == Z_DATA_ERROR ? TakeOver({}) : Finish(FromZlibStatus(tail.result));
        return false;
    }
    if (tail.produced > ahead_) {
        Deliver(out + ahead_, tail.produced - ahead_);
        room_ -= tail.produced - ahead_;
        ahead_ = tail.produced;
    }
    if (tail.ended) {
        // The block has ended: what zlib gave is its last output.
        window_.Advance(tail.produced);
        ahead_ = 0;
        end_bit = tail.end_bit;
        return true;
    }
    // With the room filled zlib reads on by its own rules.
    if (room_ == 0 || tail.filled) status = TakeOver({});
    return false;
}

void IsalInflater::EndBlock(std::uint64_t end_bit) {
    // ISA-L has read whole bytes ahead into its bit buffer; they are not used.
    std::size_t byte = static_cast<std::size_t>(end_bit / 8);
    const int bit = static_cast<int>(end_bit % 8);
    // The Adler-32 follows the last block on the next byte boundary.
    if (last_block_ && bit != 0) ++byte;
    kept_.DropFront(byte);
    kept_.bit = bit;
    stage_ = last_block_ ? Stage::kTrailer : Stage::kBlockHeader;
}

}  // namespace isal_inflater
}  // namespace vantile
