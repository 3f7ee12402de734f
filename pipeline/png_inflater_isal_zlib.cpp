#include "png_inflater_isal_zlib.h"

#include "png_inflater_zlib.h"

namespace vantile {
namespace isal_inflater {

namespace {

// zlib's output goes out in smaller pieces: it is the rarer path, and memory is short.
constexpr std::size_t kZlibBlock = 16 * 1024;

// A copy of a z_stream's state, ended with its owner.
struct ZlibCopy {
    z_stream z{};
    bool made = false;
    ~ZlibCopy() {
        if (made) inflateEnd(&z);
    }
};

// Sets `tail` to decode from bit `from` of `kept` or from the header's end (byte
// `header_at`), with `history` where it is given.
int SetUpTail(ZlibCopy& tail, z_stream& header, std::size_t header_at, const KeptInput& kept, bool from_header,
              std::uint64_t from, std::span<const std::uint8_t> history) {
    if (tail.made) inflateEnd(&tail.z);
    tail.made = false;
    if (inflateCopy(&tail.z, &header) != Z_OK) return Z_MEM_ERROR;
    tail.made = true;
    std::size_t byte = header_at;
    int result = Z_OK;
    if (!from_header) {
        byte = static_cast<std::size_t>(from / 8);
        const int bit = static_cast<int>(from % 8);
        result = inflatePrime(&tail.z, -1, 0);
        if (result == Z_OK && bit != 0) {
            result = inflatePrime(&tail.z, 8 - bit, kept.bytes[byte] >> bit);
            ++byte;
        }
    }
    if (result == Z_OK && !history.empty())
        result = inflateSetDictionary(&tail.z, history.data(), static_cast<uInt>(history.size()));
    tail.z.next_in = kept.bytes.get() + byte;
    tail.z.avail_in = static_cast<uInt>(kept.size - byte);
    return result;
}

}  // namespace

BlockHeaderReader::~BlockHeaderReader() {
    if (made_) inflateEnd(&z_);
}

int BlockHeaderReader::Make() {
    const int status = inflateInit2(&z_, -MAX_WBITS);
    made_ = status == Z_OK;
    return status;
}

int BlockHeaderReader::Read(const KeptInput& kept) {
    whole_ = false;
    if (!started_) {
        if (kept.size == 0) return Z_OK;
        int result = inflateReset(&z_);
        at_ = 0;
        if (result == Z_OK && kept.bit != 0) {
            result = inflatePrime(&z_, 8 - kept.bit, kept.bytes[0] >> kept.bit);
            at_ = 1;
        }
        if (result != Z_OK) return result;
        started_ = true;
    }
    std::uint8_t unused = 0;
    z_.next_in = kept.bytes.get() + at_;
    z_.avail_in = static_cast<uInt>(kept.size - at_);
    z_.next_out = &unused;
    z_.avail_out = 0;
    const int result = inflate(&z_, Z_TREES);
    at_ = kept.size - z_.avail_in;
    if (result != Z_OK && result != Z_BUF_ERROR) return result;
    // zlib adds 256 to data_type where the header ends, 64 when the block is the last.
    if ((z_.data_type & 256) == 0) return Z_OK;
    whole_ = true;
    last_ = (z_.data_type & 64) != 0;
    started_ = false;
    return Z_OK;
}

BlockHeaderReader::Tail BlockHeaderReader::DecodeTail(const KeptInput& kept, bool from_header, std::uint64_t from,
                                                      std::span<const std::uint8_t> history,
                                                      std::span<std::uint8_t> out) {
    Tail tail;
    ZlibCopy copy;
    // Without the history a match fails as too far back; only then is it given.
    for (int attempt = 0; attempt < 2; ++attempt) {
        tail.result = SetUpTail(copy, z_, at_, kept, from_header, from,
                                attempt == 1 ? history : std::span<const std::uint8_t>{});
        if (tail.result != Z_OK) {
            tail.set_up = false;
            return tail;
        }
        copy.z.next_out = out.data();
        copy.z.avail_out = static_cast<uInt>(out.size());
        tail.result = inflate(&copy.z, Z_BLOCK);
        tail.produced = out.size() - copy.z.avail_out;
        if (tail.result != Z_DATA_ERROR) break;
    }
    // No progress is not a fault.
    if (tail.result == Z_BUF_ERROR) tail.result = Z_OK;
    tail.ended = (copy.z.data_type & 128) != 0;
    tail.end_bit = std::uint64_t(kept.size - copy.z.avail_in) * 8 - std::uint64_t(copy.z.data_type & 63);
    tail.filled = copy.z.avail_out == 0;
    return tail;
}

ZlibTakeover::~ZlibTakeover() {
    if (made_) inflateEnd(&z_);
}

int ZlibTakeover::Begin(std::span<const std::uint8_t> history, const KeptInput& kept, std::uint64_t skip,
                        std::size_t& from) {
    if (!made_) {
        const int status = inflateInit2(&z_, -MAX_WBITS);
        if (status != Z_OK) return status;
        made_ = true;
        block_.reset(new std::uint8_t[kZlibBlock]);
    }
    int result = inflateReset(&z_);
    if (result == Z_OK && !history.empty())
        result = inflateSetDictionary(&z_, history.data(), static_cast<uInt>(history.size()));
    from = 0;
    if (result == Z_OK && kept.bit != 0 && kept.size > 0) {
        result = inflatePrime(&z_, 8 - kept.bit, kept.bytes[0] >> kept.bit);
        from = 1;
    }
    skip_ = skip;
    return result;
}

ZlibTakeover::Fed ZlibTakeover::Feed(Piece in, std::uint64_t& room, InflateSink& sink) {
    Fed fed;
    fed.status = InflateAsOneCall(z_, in.bytes, skip_, room, {block_.get(), kZlibBlock}, sink, true);
    fed.used = in.bytes.empty() ? 0 : static_cast<std::size_t>(z_.next_in - in.bytes.data());
    if (fed.status == kZlibBlockEnded) {
        // zlib may hold whole bytes of the next block among its bits.
        fed.end_bit = std::uint64_t(fed.used) * 8 - std::uint64_t(z_.data_type & 63);
        fed.last = (z_.data_type & 64) != 0;
    }
    return fed;
}

int ZlibTakeover::CopyWindow(std::uint8_t* out, std::size_t& size) {
    uInt history = 0;
    const int result = inflateGetDictionary(&z_, out, &history);
    size = history;
    return result;
}

}  // namespace isal_inflater
}  // namespace vantile
