#include "application_title.h"

#include <QString>

namespace vantile {

QString ApplicationTitle(const QString& executable_path) {
    // "/" counts too: on Linux it is the folder separator.
    const qsizetype slash = std::max(executable_path.lastIndexOf(u'\\'), executable_path.lastIndexOf(u'/'));
    QString name = executable_path.mid(slash + 1);
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return name;
    return name.left(1) + name.mid(1).toLower();
}

}  // namespace vantile
