#include "png_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "failures.h"

namespace vantile {

namespace {

// Large enough that a read system call is rare next to the inflating it feeds.
constexpr std::size_t kFileBlock = 64 * 1024;

}  // namespace

std::size_t ReadExact(ByteSource& source, std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const auto block = source.Read(count - done);
        if (block.empty()) break;
        std::memcpy(out + done, block.data(), block.size());
        done += block.size();
    }
    return done;
}

std::span<const std::uint8_t> MemorySource::Read(std::size_t max) {
    const std::size_t n = std::min(max, bytes_.size() - position_);
    const auto block = bytes_.subspan(position_, n);
    position_ += n;
    return block;
}

std::uint64_t MemorySource::Skip(std::uint64_t count) {
    const auto n = std::min<std::uint64_t>(count, bytes_.size() - position_);
    position_ += static_cast<std::size_t>(n);
    return n;
}

// Read-only is all we ask: POSIX has no share mode that keeps writers out.
// Refusing a writerless pipe means opening without blocking, so that it reads as
// empty instead of waiting; reads then block as usual.
FileSource::FileSource(const std::string& file_name, PipeOpen pipe_open) {
    const int no_wait = pipe_open == PipeOpen::kRefuseWriterless ? O_NONBLOCK : 0;
    do fd_ = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | no_wait);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0 && no_wait) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    struct stat info {};
    if (fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) throw EFOpenError(file_name);
    if (S_ISREG(info.st_mode)) size_ = static_cast<std::uint64_t>(info.st_size);
    buffer_.reset(new std::uint8_t[kFileBlock]);
}

FileSource::FileSource(int fd) : fd_(fd), owns_fd_(false) {
    // Standard input may be a file redirected from any offset; only the bytes
    // from there on are ours.
    struct stat info {};
    const off_t offset = ::lseek(fd_, 0, SEEK_CUR);
    if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && offset >= 0) {
        size_ = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, offset));
        position_ = static_cast<std::uint64_t>(offset);
    }
    buffer_.reset(new std::uint8_t[kFileBlock]);
}

FileSource::~FileSource() {
    if (fd_ >= 0 && owns_fd_) ::close(fd_);
}

bool FileSource::Refill() {
    begin_ = end_ = 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.get(), kFileBlock);
        if (n > 0) {
            end_ = static_cast<std::size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        // A read error ends the file here: the chunk rules then report the cut.
        return false;
    }
}

std::span<const std::uint8_t> FileSource::Read(std::size_t max) {
    if (begin_ == end_ && !Refill()) return {};
    const std::size_t n = std::min(max, end_ - begin_);
    const std::span<const std::uint8_t> block(buffer_.get() + begin_, n);
    begin_ += n;
    position_ += n;
    return block;
}

std::uint64_t FileSource::Skip(std::uint64_t count) {
    const std::uint64_t buffered = std::min<std::uint64_t>(count, end_ - begin_);
    begin_ += static_cast<std::size_t>(buffered);
    position_ += buffered;
    std::uint64_t done = buffered;
    if (done == count) return done;
    if (size_) {
        const std::uint64_t n = std::min(count - done, *size_ > position_ ? *size_ - position_ : 0);
        if (::lseek(fd_, static_cast<off_t>(position_ + n), SEEK_SET) >= 0) {
            position_ += n;
            return done + n;
        }
    }
    while (done < count && Refill()) {
        const auto n = std::min<std::uint64_t>(count - done, end_);
        begin_ = static_cast<std::size_t>(n);
        position_ += n;
        done += n;
    }
    return done;
}

std::optional<std::uint64_t> FileSource::Remaining() const {
    if (!size_) return std::nullopt;
    return *size_ > position_ ? *size_ - position_ : 0;
}

}  // namespace vantile
