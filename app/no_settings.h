// The program keeps no settings between runs.
#pragma once

namespace vantile {

// Points the user's settings at a folder that cannot exist, so nothing Qt keeps for
// itself (the chooser's folder, history and column widths) is read or written.
void KeepNoSettings();

}  // namespace vantile
