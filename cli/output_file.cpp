#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "failures.h"

namespace vantile::cli {

OutputFile::OutputFile(std::string path) : path_(std::move(path)), fd_(path_.empty() ? STDOUT_FILENO : -1) {}

OutputFile::~OutputFile() {
    if (temporary_.empty()) return;
    if (fd_ >= 0) ::close(fd_);
    ::unlink(temporary_.c_str());
}

void OutputFile::Fail(int error) const {
    const std::string reason = std::strerror(error);
    throw EWriteError(path_.empty() ? reason : path_ + ": " + reason);
}

void OutputFile::OpenTemporary() {
    std::string name = path_ + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) Fail(errno);
    temporary_ = name;
    fd_ = fd;
    // mkstemp makes the file private; the result gets the mode of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd_, 0666 & ~mask) != 0) Fail(errno);
}

void OutputFile::Write(std::string_view text) {
    if (fd_ < 0) OpenTemporary();
    while (!text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(errno);
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OutputFile::Commit() {
    if (path_.empty()) return;  // every write went out unbuffered and was checked
    if (fd_ < 0) OpenTemporary();
    const int fd = fd_;
    fd_ = -1;
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) Fail(errno);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) Fail(errno);
    temporary_.clear();
}

void ReserveStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // Read-only, so that a write to it fails as it would on the closed one.
        const int held = ::open("/dev/null", O_RDONLY);
        if (held >= 0 && held != fd) ::close(held);
    }
}

}  // namespace vantile::cli
