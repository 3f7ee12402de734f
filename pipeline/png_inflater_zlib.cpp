/*
 * Inflates compressed input with zlib and hands the output on through a small reused block, so
 * memory does not grow with the output. InflateAsOneCall drives zlib and returns a plain int
 * status; ZlibInflater keeps the z_stream between calls and turns that status into an
 * InflateStatus, the first one other than ok sticking until Reset. The ISA-L side uses the same
 * loop for raw deflate, with output to skip and stops at block ends. MakeInflater picks among the
 * backends the build holds.
 */
#include "png_inflater_zlib.h"

#include <algorithm>
#include <limits>

#include "failures.h"

namespace vantile {

namespace {

// A large output block keeps inflate on its fast path; a row-sized one would
// drop it onto the slow, byte-checked path for narrow pictures.
constexpr std::size_t kOutputBlock = 64 * 1024;

// Not copyable because zlib's state points back to its own z_stream. `output_` is allocated before
// the constructor body runs, so a failed allocation leaves no zlib state to free.
class ZlibInflater final : public Inflater {
public:
    ZlibInflater() {
        const int status = inflateInit(&z_);
        if (status != Z_OK) throw EPNGZLIBError(InflateStatusText(FromZlibStatus(status)));
    }
    ~ZlibInflater() override { inflateEnd(&z_); }
    ZlibInflater(const ZlibInflater&) = delete;
    ZlibInflater& operator=(const ZlibInflater&) = delete;

    InflateStep Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink) override {
        // A finished or failed stream takes no more input: the stored status comes back with 0
        // bytes used.
        if (done_ != InflateStatus::kOk) return {done_, 0};
        std::uint64_t skip = 0;
        const int status = InflateAsOneCall(z_, input, skip, room, {output_.get(), kOutputBlock}, sink);
        if (status != Z_OK) done_ = FromZlibStatus(status);
        const std::size_t used = input.empty() ? 0 : static_cast<std::size_t>(z_.next_in - input.data());
        return {done_, used};
    }

    // inflateReset keeps zlib's allocations for the next stream; if it fails, the status is stored
    // and the next Inflate returns it at once.
    void Reset() override {
        const int status = inflateReset(&z_);
        done_ = status == Z_OK ? InflateStatus::kOk : FromZlibStatus(status);
    }

private:
    z_stream z_{};
    // Left uninitialised: zlib writes every byte that is read.
    std::unique_ptr<std::uint8_t[]> output_{new std::uint8_t[kOutputBlock]};
    InflateStatus done_ = InflateStatus::kOk;
};

}  // namespace

// Codes outside zlib's own become kStreamError. kZlibBlockEnded would too, but ZlibInflater never
// asks to stop at block ends.
InflateStatus FromZlibStatus(int status) {
    switch (status) {
        case Z_OK: return InflateStatus::kOk;
        case Z_STREAM_END: return InflateStatus::kStreamEnd;
        case Z_NEED_DICT: return InflateStatus::kNeedDictionary;
        case Z_ERRNO: return InflateStatus::kFileError;
        case Z_STREAM_ERROR: return InflateStatus::kStreamError;
        case Z_DATA_ERROR: return InflateStatus::kDataError;
        case Z_MEM_ERROR: return InflateStatus::kMemoryError;
        case Z_BUF_ERROR: return InflateStatus::kBufferError;
        case Z_VERSION_ERROR: return InflateStatus::kVersionError;
        default: return InflateStatus::kStreamError;
    }
}

std::string InflateStatusText(InflateStatus status) {
    // zlib's own names for its statuses, each with its number.
    switch (status) {
        case InflateStatus::kOk: return "ok (" + std::to_string(Z_OK) + ")";
        case InflateStatus::kStreamEnd: return "stream end (" + std::to_string(Z_STREAM_END) + ")";
        case InflateStatus::kNeedDictionary: return "need dictionary (" + std::to_string(Z_NEED_DICT) + ")";
        case InflateStatus::kFileError: return "file error (" + std::to_string(Z_ERRNO) + ")";
        case InflateStatus::kStreamError: return "stream error (" + std::to_string(Z_STREAM_ERROR) + ")";
        case InflateStatus::kDataError: return "data error (" + std::to_string(Z_DATA_ERROR) + ")";
        case InflateStatus::kMemoryError: return "insufficient memory (" + std::to_string(Z_MEM_ERROR) + ")";
        case InflateStatus::kBufferError: return "buffer error (" + std::to_string(Z_BUF_ERROR) + ")";
        case InflateStatus::kVersionError: return "incompatible version (" + std::to_string(Z_VERSION_ERROR) + ")";
    }
    // Reached only by a value outside the enum.
    return "unknown error";
}

int InflateAsOneCall(z_stream& z, std::span<const std::uint8_t> input, std::uint64_t& skip,
                     std::uint64_t& room, std::span<std::uint8_t> block, InflateSink& sink,
                     bool stop_at_block_end) {
    const std::uint8_t* const end = input.data() + input.size();
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = 0;
    for (;;) {
        if (z.avail_in == 0 && z.next_in != end) {
            const std::size_t left = static_cast<std::size_t>(end - z.next_in);
            // avail_in is a uInt, so longer input goes in slices: with a 32-bit uInt, 5 GiB is fed
            // as 4294967295 bytes, then 1073741825.
            z.avail_in = static_cast<uInt>(std::min<std::size_t>(left, std::numeric_limits<uInt>::max()));
        }
        // With the room filled zlib still reads on until it would write a byte.
        const std::uint64_t want = room > ~skip ? ~std::uint64_t(0) : skip + room;
        // With skip 100, room 70000 and a 65536-byte block, the first piece is 65536: once full,
        // 100 bytes are dropped, 65436 go out and room falls to 4564, the next piece.
        const auto piece = static_cast<uInt>(std::min<std::uint64_t>(block.size(), want));
        z.next_out = block.data();
        z.avail_out = piece;
        const int status = inflate(&z, stop_at_block_end ? Z_BLOCK : Z_NO_FLUSH);
        const std::size_t produced = piece - z.avail_out;
        const std::size_t dropped = static_cast<std::size_t>(std::min<std::uint64_t>(skip, produced));
        skip -= dropped;
        // Output goes out before the status is looked at, so bytes decoded ahead of a failure
        // still reach the sink. The next pass overwrites the block, so the sink must be done with
        // them when Take returns.
        if (produced > dropped) {
            sink.Take(block.subspan(dropped, produced - dropped));
            room -= produced - dropped;
        }
        // zlib adds 128 to data_type where it stopped right after a block's end.
        if (stop_at_block_end && (status == Z_OK || status == Z_BUF_ERROR) && (z.data_type & 128))
            return kZlibBlockEnded;
        // No progress without more input or room: not a fault of the stream.
        if (status == Z_BUF_ERROR) return Z_OK;
        // A piece of 0 means skip and room are both used up, so another pass could write nothing.
        if (status != Z_OK || piece == 0) return status;
        // A filled piece of room may hide more output that needs no more input.
        if (z.avail_out == 0) continue;
        if (z.avail_in == 0 && z.next_in == end) return Z_OK;
    }
}

std::unique_ptr<Inflater> MakeZlibInflater() { return std::make_unique<ZlibInflater>(); }

InflateBackend DefaultInflateBackend() {
#if VANTILE_INFLATE_ISAL
    return InflateBackend::kIsal;
#else
    return InflateBackend::kZlib;
#endif
}

// Answers for the build alone; libisal.so.2 itself is looked for at run time by LoadIsal.
bool HasInflateBackend(InflateBackend backend) {
#if VANTILE_HAVE_ISAL
    return backend == InflateBackend::kZlib || backend == InflateBackend::kIsal;
#else
    return backend == InflateBackend::kZlib;
#endif
}

std::unique_ptr<Inflater> MakeInflater(InflateBackend backend) {
    switch (backend) {
        case InflateBackend::kZlib: return MakeZlibInflater();
        case InflateBackend::kIsal:
#if VANTILE_HAVE_ISAL
            return MakeIsalInflater();
#else
            // A backend left out of the build ends in the throw below, as an unknown value does.
            break;
#endif
    }
    throw EPNGZLIBError(InflateStatusText(InflateStatus::kVersionError));
}

}  // namespace vantile
