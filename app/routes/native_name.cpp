/*
 * Finds a name's bytes by decoding folder entries and comparing them with the shown text,
 * resolving parent folders first, and joins relative names to the working folder.
 */
#include "routes/native_name.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>

#include <memory>
#include <vector>

namespace vantile {

namespace {
bool Exists(const QByteArray& native) {
    // lstat, so a link whose target is gone still counts as an existing name.
    struct stat info {};
    return ::lstat(native.constData(), &info) == 0;
}

// The entry of folder `folder` that shows as `leaf`, if there is exactly one.
QByteArray EntryShownAs(const QByteArray& folder, const QString& leaf) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.isEmpty() ? "/" : folder.constData()), &::closedir);
    if (!dir) return {};
    QByteArray found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        // Counting goes on past the first match: the single bytes FF and FE both decode to U+FFFD,
        // and two candidates must yield none.
        if (QFile::decodeName(name) == leaf && ++matches == 1) found = name;
    }
    return matches == 1 ? found : QByteArray();
}
}  // namespace

QByteArray NativeName(const QString& name) {
    const QByteArray encoded = QFile::encodeName(name);
    if (!name.contains(QChar::ReplacementCharacter) || Exists(encoded)) return encoded;
    const qsizetype slash = name.lastIndexOf(u'/');
    const QString leaf = name.mid(slash + 1);
    // For a name directly under the root the part before the slash is empty; it comes back empty,
    // and EntryShownAs opens / for it.
    const QByteArray folder = slash < 0 ? QByteArray(".") : NativeName(name.left(slash));
    const QByteArray entry = EntryShownAs(folder, leaf);
    if (entry.isEmpty()) return encoded;
    return slash < 0 ? entry : folder + '/' + entry;
}

QByteArray AbsoluteNative(const QByteArray& native) {
    if (native.startsWith('/')) return native;
    std::vector<char> folder(4096);
    while (::getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) return native;
        folder.resize(folder.size() * 2);
    }
    QByteArray absolute(folder.data());
    // In the root folder getcwd already ends in a slash.
    if (!absolute.endsWith('/')) absolute += '/';
    return absolute + (native.startsWith("./") ? native.mid(2) : native);
}

}  // namespace vantile
