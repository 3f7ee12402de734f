#include "output_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pipeline/failures.h"
#include "follow_links.h"
#include "signal_cleanup.h"

namespace vantile::cli {

namespace {

// Random names taken before giving up; each clash is another run's temporary.
constexpr int kNameTries = 100;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kSuffix = 7;  // ".XXXXXX"

// `name` with a random suffix, cut so that the whole fits the folder's limit on a
// name's length; a cut never splits a UTF-8 sequence.
std::string TemporaryName(int folder_fd, const std::string& name) {
    long limit = ::fpathconf(folder_fd, _PC_NAME_MAX);
    if (limit <= static_cast<long>(kSuffix) || limit > NAME_MAX) limit = NAME_MAX;
    std::size_t keep = std::min(name.size(), static_cast<std::size_t>(limit) - kSuffix);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    unsigned char random[kSuffix - 1];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long long mix = static_cast<unsigned long long>(now.tv_nsec) ^ (static_cast<unsigned long long>(::getpid()) << 32);
        for (unsigned char& r : random) r = static_cast<unsigned char>(mix >>= 5);
    }
    std::string result = name.substr(0, keep) + ".";
    for (unsigned char r : random) result += kLetters[r % kLetters.size()];
    return result;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// 0 or the errno of the write that failed.
int WriteAt(int fd, const char* data, std::size_t size, off_t at) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        data += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return 0;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)), fd_(path_.empty() ? STDOUT_FILENO : -1) {
    if (path_.empty()) return;
    // A pipe or a device cannot be put in place: it is opened at once and written
    // as the bytes come, as a shell's redirection would, so a pipe's reader sees
    // its end also when the run fails. The system follows the links to it itself,
    // /dev/stdout's too.
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) Fail(EISDIR);
        if (!S_ISREG(info.st_mode)) {
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd_ < 0) Fail(errno);
            return;
        }
    } else if (errno != ENOENT) {
        Fail(errno);
    }
    std::string target;
    if (const int error = FollowLinks(path_, target)) Fail(error);
    Open(target);
}

OutputFile::~OutputFile() {
    if (path_.empty()) return;
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) {
        ::unlinkat(folder_fd_, temporary_.c_str(), 0);
        KeepOnSignal();
    }
    if (target_fd_ >= 0) ::close(target_fd_);
    if (folder_fd_ >= 0) ::close(folder_fd_);
}

void OutputFile::Fail(int error) const {
    const std::string reason = std::strerror(error);
    throw EWriteError(path_.empty() ? reason : path_ + ": " + reason);
}

void OutputFile::Open(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    name_ = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name_.empty()) Fail(EISDIR);
    folder_fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be searched but not read still takes files; it just cannot be synced.
    if (folder_fd_ < 0 && errno == EACCES) folder_fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ < 0) Fail(errno);
    struct stat old {};
    const bool exists = ::fstatat(folder_fd_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) Fail(errno);
    if (exists) old_mode_ = old.st_mode;
    if (exists && !S_ISREG(old.st_mode)) {
        // Made since the links were followed: written straight, as above.
        fd_ = ::openat(folder_fd_, name_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0) Fail(errno);
        return;
    }
    // A hard-linked file is replaced like any other, so its other names keep the
    // old bytes: written in place, a reader could see part of it, and a cache or a
    // backup that shares the file would change with it.
    const int error = OpenReplacement(exists ? &old : nullptr);
    if (error == 0) return;
    // A folder the user may not write, holding a file the user may.
    if (exists && (error == EACCES || error == EPERM)) return OpenInPlace();
    Fail(error);
}

int OutputFile::OpenReplacement(const struct ::stat* old) {
    // A replaced file's bytes stay private until the file has the old one's owner and mode.
    const mode_t mode = old ? 0600 : 0666;
    int fd = ::openat(folder_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    // Named through /proc at the end: linkat's AT_EMPTY_PATH wants a capability.
    if (fd >= 0 && ::access(ProcPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        fd = -1;
    }
    unnamed_ = fd >= 0;
    if (!unnamed_) {
        // A file system without unnamed files: a name that the signals remove.
        HeldSignals hold;
        for (int tries = 0; fd < 0; ++tries) {
            const std::string name = TemporaryName(folder_fd_, name_);
            fd = ::openat(folder_fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd < 0 && (errno != EEXIST || tries == kNameTries)) return errno;
            if (fd >= 0) {
                temporary_ = name;
                RemoveOnSignal(folder_fd_, name);
            }
        }
    }
    fd_ = fd;
    way_ = Way::kReplace;
    if (!old) return 0;
    // Owner and group where the process may set them (root may); the permission
    // bits, but no set-id or sticky bit, which would make the new bytes a program
    // that runs as someone else.
    struct stat now {};
    if (::fstat(fd_, &now) != 0) Fail(errno);
    if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) && ::fchown(fd_, old->st_uid, old->st_gid) != 0 &&
        ::fchown(fd_, static_cast<uid_t>(-1), old->st_gid) != 0) {
        // Then the file is the user's, as any file the user makes.
    }
    if (::fchmod(fd_, old->st_mode & 0777) != 0) Fail(errno);
    return 0;
}

void OutputFile::OpenInPlace() {
    target_fd_ = ::openat(folder_fd_, name_.c_str(), O_WRONLY | O_CLOEXEC);
    if (target_fd_ < 0) Fail(errno);
    way_ = Way::kInPlace;
    // The whole output is gathered before the file is touched: in an unnamed file
    // in TMPDIR, one unlinked at once where the system has none, or in memory.
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    std::string name = folder + "/vantile-lines.XXXXXX";
    HeldSignals hold;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
}

void OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0) {
        held_.append(bytes);
        return;
    }
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OutputFile::Commit() {
    if (path_.empty()) return;  // every write went out unbuffered and was checked
    if (way_ == Way::kReplace) return CommitReplacement();
    if (way_ == Way::kInPlace) return CopyInPlace();
    const int fd = fd_;
    fd_ = -1;
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) Fail(errno);
}

void OutputFile::CommitReplacement() {
    // Synced before it takes the name: after a power cut the name leads to the old
    // bytes or to all of the new ones.
    if (::fsync(fd_) != 0) Fail(errno);
    int refused = 0;
    {
        HeldSignals hold;
        if (unnamed_) {
            const std::string proc = ProcPath(fd_);
            for (int tries = 0; temporary_.empty(); ++tries) {
                const std::string name = TemporaryName(folder_fd_, name_);
                if (::linkat(AT_FDCWD, proc.c_str(), folder_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    temporary_ = name;
                    RemoveOnSignal(folder_fd_, name);
                } else if (errno != EEXIST || tries == kNameTries) {
                    Fail(errno);
                }
            }
        }
        if (::renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) == 0) {
            temporary_.clear();
            KeepOnSignal();
        } else {
            refused = errno;
        }
    }
    if (refused != 0) {
        // A sticky folder, /tmp's, lets only a file's owner replace it; the user
        // may still write it, as `>` does.
        if ((refused != EPERM && refused != EACCES) ||
            (target_fd_ = ::openat(folder_fd_, name_.c_str(), O_WRONLY | O_CLOEXEC)) < 0)
            Fail(refused);
        CopyInPlace();
        return;  // the destructor removes the temporary
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
    // The new name reaches the disk with its folder. A folder opened only as a path
    // cannot be synced, nor can some file systems' folders.
    if (::fsync(folder_fd_) != 0 && errno != EBADF && errno != EINVAL) Fail(errno);
}

void OutputFile::CopyInPlace() {
    off_t size = static_cast<off_t>(held_.size());
    if (fd_ >= 0) {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) Fail(errno);
        size = info.st_size;
    }
    // One run at a time writes the file, so that it ends as one run's whole output.
    while (::flock(target_fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Room first, where the file system can make it, so that a full disk leaves
    // the file as it was.
    if (size > 0 && ::fallocate(target_fd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && (errno == ENOSPC || errno == EDQUOT))
        Fail(errno);
    // Once begun, the copy is finished before a signal ends the run.
    HeldSignals hold;
    if (fd_ < 0) {
        if (const int error = WriteAt(target_fd_, held_.data(), held_.size(), 0)) Fail(error);
    } else {
        std::vector<char> block(std::size_t{1} << 20);
        for (off_t at = 0; at < size;) {
            const ssize_t n = ::pread(fd_, block.data(), block.size(), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) Fail(n < 0 ? errno : EIO);
            if (const int error = WriteAt(target_fd_, block.data(), static_cast<std::size_t>(n), at)) Fail(error);
            at += n;
        }
    }
    if (::ftruncate(target_fd_, size) != 0) Fail(errno);
    // Root's writes keep the set-id bits; the new bytes are no program.
    if ((old_mode_ & 07000) != 0 && ::fchmod(target_fd_, old_mode_ & 0777) != 0 && errno != EPERM) Fail(errno);
    if (::fsync(target_fd_) != 0) Fail(errno);
    const int fd = target_fd_;
    target_fd_ = -1;
    if (::close(fd) != 0) Fail(errno);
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
