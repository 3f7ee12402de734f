// File names as the file system holds them: bytes, which need not be valid UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

namespace vantile {

// The bytes that name the file shown as `name`. Qt shows bytes that are not UTF-8 as
// U+FFFD and cannot give them back, so such a name is looked up among its folder's
// entries; where none (or more than one) shows as `name`, QFile::encodeName(name).
QByteArray NativeName(const QString& name);

// `native` made absolute against the working folder, bytes unchanged.
QByteArray AbsoluteNative(const QByteArray& native);

}  // namespace vantile
