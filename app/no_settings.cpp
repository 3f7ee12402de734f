#include "no_settings.h"

#include <QSettings>

namespace vantile {

void KeepNoSettings() {
    // A path below a device file can never be created, so reads find nothing and
    // writes fail without a word. On Linux the native format is the ini format.
    const QString nowhere = QStringLiteral("/dev/null/vantile-keeps-no-settings");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, nowhere);
        QSettings::setPath(format, QSettings::SystemScope, nowhere);
    }
}

}  // namespace vantile
