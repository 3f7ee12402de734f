// The ISA-L inflater's stages: the zlib header, the blocks, the Adler-32, and the
// hand-overs between ISA-L and zlib.
#include "png_inflater_isal.h"

#include <algorithm>

#include "png_inflater_zlib.h"

namespace vantile {

namespace isal_inflater {

void IsalInflater::Reset() {
    // Buffers and zlib's states stay for the next stream; both are reset before use.
    stage_ = Stage::kStreamHeader;
    done_ = InflateStatus::kOk;
    total_in_ = call_start_ = stopped_at_ = 0;
    stopped_ = false;
    header_size_ = 0;
    kept_.size = 0;
    kept_.origin = 0;
    kept_.bit = 0;
    last_block_ = false;
    aligned_.Begin(0, 0);
    dynamic_ = thin_ = false;
    ahead_ = 0;
    headers_.Forget();
    own_codes_ = false;
    window_.Clear();
    total_out_ = 0;
    adler_ = 1;
    block_out_ = 0;
    trailer_size_ = 0;
}

InflateStatus IsalInflater::MakeBuffers() {
    if (headers_.Made()) return InflateStatus::kOk;
    isal_calls_ = &LoadIsal();
    kept_.Make();
    aligned_.Make();
    window_.Make();
    isal_.reset(new inflate_state);
    const int status = headers_.Make();
    return status == Z_OK ? InflateStatus::kOk : Finish(FromZlibStatus(status));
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
    if (stage_ == Stage::kBlockHeader && total_out_ < kHistory && kept_.size == 0) return TakeOver(input);
    if (input.bytes.size() > kKeptInput - kept_.size) return TakeOver(input);
    if (!input.bytes.empty()) {
        if (kept_.size == 0) kept_.origin = input.origin;
        kept_.Append(input.bytes);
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
                const Piece rest = kept_.All();
                kept_.size = 0;
                return ReadTrailer(rest);
            }
            case Stage::kDone: return done_;
            default: return status;
        }
    }
}

// True once zlib has read the whole header and found it sound.
bool IsalInflater::ReadBlockHeader(InflateStatus& status) {
    own_codes_ = !headers_.Started() && codes_.Read(kept_);
    if (own_codes_) {
        last_block_ = codes_.Last();
        return true;
    }
    const int result = headers_.Read(kept_);
    if (result != Z_OK) {
        status = Finish(FromZlibStatus(result));
        return false;
    }
    if (!headers_.Whole()) return false;
    last_block_ = headers_.Last();
    return true;
}

InflateStatus IsalInflater::TakeOver(Piece rest) {
    if (stage_ == Stage::kBlockHeader) {
        // ISA-L has not begun this block.
        window_.BeginBlock(total_out_);
        block_out_ = 0;
        headers_.Forget();
    }
    // zlib decodes the block again from its start; what ISA-L handed out is dropped.
    std::size_t from = 0;
    const int result = zlib_.Begin(window_.BlockHistory(), kept_, block_out_, from);
    if (result != Z_OK) return Finish(FromZlibStatus(result));
    stage_ = Stage::kZlib;
    return FeedZlib(kept_.All().From(from), rest);
}

InflateStatus IsalInflater::FeedZlib(Piece first, Piece second) {
    struct Handing final : InflateSink {
        IsalInflater& self;
        explicit Handing(IsalInflater& s) : self(s) {}
        void Take(std::span<const std::uint8_t> bytes) override { self.Deliver(bytes.data(), bytes.size()); }
    } handing(*this);
    for (int part = 0; part < 2; ++part) {
        Piece in = part == 0 ? first : second;
        const Piece after = part == 0 ? second : Piece{};
        for (;;) {
            const ZlibTakeover::Fed fed = zlib_.Feed(in, room_, handing);
            if (fed.status == kZlibBlockEnded) {
                // The last block: the Adler-32 follows on the next byte boundary.
                if (fed.last) return EndStream(in.From(static_cast<std::size_t>((fed.end_bit + 7) / 8)), after);
                InflateStatus status = InflateStatus::kOk;
                if (BackToIsal(in, after, fed.end_bit, status)) return status;
                in = in.From(fed.used);
                continue;
            }
            if (fed.status == Z_OK) {
                if (fed.used < in.bytes.size()) {
                    // The room is filled and zlib must write to go on.
                    stopped_ = true;
                    stopped_at_ = in.origin + fed.used;
                    return InflateStatus::kOk;
                }
                break;
            }
            if (fed.status != Z_STREAM_END) return Finish(FromZlibStatus(fed.status));
            // Raw deflate ends on the byte after the last block: the Adler-32 comes next.
            return EndStream(in.From(fed.used), after);
        }
    }
    kept_.size = 0;
    return InflateStatus::kOk;
}

bool IsalInflater::BackToIsal(Piece in, Piece after, std::uint64_t end_bit, InflateStatus& status) {
    const auto byte = static_cast<std::size_t>(end_bit / 8);
    if (total_out_ < kHistory || in.bytes.size() - byte + after.bytes.size() > kKeptInput) return false;
    // Beyond the first 32 KiB every distance is in reach: ISA-L goes on, with zlib's
    // window as its history.
    status = MakeBuffers();
    if (status != InflateStatus::kOk) return true;
    std::size_t history = 0;
    const int result = zlib_.CopyWindow(window_.Front(), history);
    if (result != Z_OK) {
        status = Finish(FromZlibStatus(result));
        return true;
    }
    window_.HistoryWritten(history);
    kept_.Replace(in.From(byte));  // `in` may be the kept input itself
    kept_.Append(after.bytes);
    kept_.bit = static_cast<int>(end_bit % 8);
    stage_ = Stage::kBlockHeader;
    status = Run();
    return true;
}

InflateStatus IsalInflater::EndStream(Piece first, Piece second) {
    stage_ = Stage::kTrailer;
    kept_.size = 0;
    const InflateStatus trailer = ReadTrailer(first);
    return trailer == InflateStatus::kOk ? ReadTrailer(second) : trailer;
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

}  // namespace isal_inflater

std::unique_ptr<Inflater> MakeIsalInflater() { return std::make_unique<isal_inflater::IsalInflater>(); }

}  // namespace vantile
