// The mapped picture view's context menu: the spin preview, and both pictures saved
// as the command writes them.
#pragma once

#include <functional>
#include <string>

#include <QString>

#include "pipeline/picture.h"

class QMenu;
class QPoint;
class QWidget;

namespace vantile {

class PictureView;

// The spin's side in a saved file.
inline constexpr int kSavedSpinSize = 1024;

// The files, byte for byte as `vantile-lines --format png` and `--format spin --size
// 1024` write them for the same picture and re-maps.
std::string MappedPictureFile(const Picture& mapped);
std::string SpinPreviewFile(const Picture& mapped);

// Gives `view` (the mapped picture's) its context menu; `file_name` gives the loaded
// file, empty before the first load. The spin preview is a window over `main_window`.
void InstallPictureMenu(PictureView* view, QWidget* main_window, std::function<QString()> file_name);

// The menu that InstallPictureMenu shows, for a right-click at `position` in `view`.
QMenu* MakePictureMenu(PictureView* view);

}  // namespace vantile
