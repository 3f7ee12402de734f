// The inflater behind the IDAT stream: one zlib stream, with zlib's statuses,
// inflated by zlib itself or by ISA-L, which must give the same outcome in every case.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vantile {

// Receives the inflated bytes, one output block at a time.
class InflateSink {
public:
    virtual ~InflateSink() = default;
    // `bytes` is valid only during the call.
    virtual void Take(std::span<const std::uint8_t> bytes) = 0;
};

// zlib's statuses, by zlib's names.
enum class InflateStatus {
    kOk,              // Z_OK: the input is used up, or the room is filled
    kStreamEnd,       // Z_STREAM_END: the stream ended and its Adler-32 matched
    kNeedDictionary,  // Z_NEED_DICT: the header asks for a preset dictionary
    kFileError,       // Z_ERRNO
    kStreamError,     // Z_STREAM_ERROR
    kDataError,       // Z_DATA_ERROR: the compressed data or its check value is wrong
    kMemoryError,     // Z_MEM_ERROR
    kBufferError,     // Z_BUF_ERROR
    kVersionError,    // Z_VERSION_ERROR
};

// True for the statuses that end a load: the negative ones and a dictionary request.
constexpr bool IsFailure(InflateStatus status) {
    return status != InflateStatus::kOk && status != InflateStatus::kStreamEnd;
}

// zlib's text for a status, with its number: "data error (-3)", "need dictionary (2)".
std::string InflateStatusText(InflateStatus status);

enum class InflateBackend { kZlib, kIsal };

// The backend the build chose (VANTILE_INFLATE), and whether a backend is built in.
InflateBackend DefaultInflateBackend();
bool HasInflateBackend(InflateBackend backend);

// What one call of an inflater did.
struct InflateStep {
    InflateStatus status;
    std::size_t used;  // bytes of the input read
};

class Inflater {
public:
    virtual ~Inflater() = default;
    // Reads `input`, the next bytes of the zlib stream, and hands `sink` every byte
    // they make decodable, never more than `room` bytes in this call. The outcome is
    // that of zlib's inflate with `input` and one output room of `room` bytes: with
    // room left it reads all of the input, unless the stream ends (it stops after the
    // Adler-32) or fails; once the room is filled it reads on as far as it can without
    // writing another byte (so a fault or the stream's end there is still met) and
    // stops. Once a call returns a failure or kStreamEnd, every later call returns the
    // same and reads nothing.
    virtual InflateStep Inflate(std::span<const std::uint8_t> input, std::uint64_t room, InflateSink& sink) = 0;
    // Makes the inflater as new, for the next stream; what it has allocated stays.
    virtual void Reset() = 0;
};

// Throws EPNGZLIBError when the inflater cannot be set up, or when `backend` is not built in.
std::unique_ptr<Inflater> MakeInflater(InflateBackend backend = DefaultInflateBackend());

}  // namespace vantile
