#include "follow_links.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace vantile::cli {

namespace {

// As many as the kernel follows before it gives ELOOP.
constexpr int kMaxLinks = 40;

}  // namespace

int FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int links = 0;; ++links) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(info.st_mode)) return 0;
        if (links == kMaxLinks) return ELOOP;
        // Some links report no size; one read that fills the buffer may be cut short.
        std::string link(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : PATH_MAX, '\0');
        ssize_t n;
        while ((n = ::readlink(target.c_str(), link.data(), link.size())) == static_cast<ssize_t>(link.size()))
            link.resize(link.size() * 2);
        if (n < 0) return errno;
        link.resize(static_cast<std::size_t>(n));
        const auto slash = target.rfind('/');
        target = link.starts_with('/') || slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
    }
}

}  // namespace vantile::cli
