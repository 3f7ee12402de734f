#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pipeline/failures.h"

namespace vantile::cli {

OutputFile::OutputFile(std::string path) : path_(std::move(path)), fd_(path_.empty() ? STDOUT_FILENO : -1) {
    if (path_.empty()) return;
    // A link is followed, so that the file it names is replaced and the link stays.
    if (char* real = ::realpath(path_.c_str(), nullptr)) {
        target_ = real;
        std::free(real);
    } else {
        target_ = path_;
    }
    struct stat info {};
    if (::stat(target_.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return;
    if (S_ISREG(info.st_mode)) {
        kept_mode_ = static_cast<int>(info.st_mode & 07777);
        return;
    }
    // A pipe or a device cannot be put in place: it is opened at once and written
    // as the text comes, as a shell's redirection would, so a pipe's reader sees
    // its end also when the run fails.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
}

OutputFile::~OutputFile() {
    if (path_.empty()) return;
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::Fail(int error) const {
    const std::string reason = std::strerror(error);
    throw EWriteError(path_.empty() ? reason : path_ + ": " + reason);
}

void OutputFile::OpenTemporary() {
    std::string name = target_ + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) Fail(errno);
    temporary_ = name;
    fd_ = fd;
    // mkstemp makes the file private; the result keeps the mode of the file it
    // replaces, or gets the mode of any new file.
    mode_t mode = static_cast<mode_t>(kept_mode_);
    if (kept_mode_ < 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) Fail(errno);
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
    if (temporary_.empty()) return;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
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
