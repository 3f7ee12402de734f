// The main window's frame: where it first appears and how the user may size it.
#pragma once

class QPoint;
class QRect;
class QSize;
class QWidget;

namespace vantile {

// The top-left corner that centres a window of outer size `outer` on `desktop`:
// ((DW - W) div 2, (DH - H) div 2) from the desktop's corner, a negative offset taken as 0.
QPoint DesktopCentre(const QSize& outer, const QRect& desktop);

// Moves `window` to the centre of the desktop that covers all its screens.
void PlaceAtDesktopCentre(QWidget* window);

// Asks an X11 window manager for a frame that can be moved, minimised, maximised
// and closed but not dragged to another size; does nothing on other platforms.
void ForbidDragResize(QWidget* window);

}  // namespace vantile
