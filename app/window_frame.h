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

// Moves `window` to the centre of the desktop that covers all its screens, its outer
// size counting the window manager's frame. Before the first show that frame is asked
// of an X11 window manager that offers _NET_REQUEST_FRAME_EXTENTS; where none is told,
// the window is centred again at its first paint, framed by then.
void PlaceAtDesktopCentre(QWidget* window);

// Keeps `window` at its present size against dragging the frame, while the window
// manager can still maximise and restore it; any other size it is given outside the
// maximised state is put back. Call before the window is first shown.
void ForbidDragResize(QWidget* window);

}  // namespace vantile
