// The file that a path's symbolic links lead to, made or not.
#pragma once

#include <string>

namespace vantile::cli {

// `path` with its last part's links followed one by one, a dangling link and a
// chain of them too, so that writing the result keeps every link as it is. A
// relative link is read from its own folder. 0 or the errno that stopped it.
int FollowLinks(const std::string& path, std::string& target);

}  // namespace vantile::cli
