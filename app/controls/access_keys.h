// Automatic access keys for a group of sibling menu items.
#pragma once

#include <QStringList>  // QStringList is an alias and cannot be forward-declared

namespace vantile {

// Each caption, in order, gets "&" before its first letter or digit (A-Z
// regardless of case, 0-9) that no earlier caption of the group has taken;
// separators ("-" or empty) and captions with no free character stay as they are.
// Any "&" already in a caption is doubled so that it shows as written.
QStringList WithAccessKeys(const QStringList& captions);

}  // namespace vantile
