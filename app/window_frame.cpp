#include "window_frame.h"

#include <array>
#include <cstdint>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>  // QNativeInterface::QX11Application: the xcb connection
#include <xcb/xcb.h>

namespace vantile {

QPoint DesktopCentre(const QSize& outer, const QRect& desktop) {
    // div drops the fraction; both operands are positive once clamped below.
    const int x = (desktop.width() - outer.width()) / 2;
    const int y = (desktop.height() - outer.height()) / 2;
    return desktop.topLeft() + QPoint(std::max(x, 0), std::max(y, 0));
}

void PlaceAtDesktopCentre(QWidget* window) {
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    window->move(DesktopCentre(window->frameGeometry().size(), screen->virtualGeometry()));
}

void ForbidDragResize(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    constexpr char kName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (atom == nullptr) return;
    // Motif hints: flags, functions, decorations, input mode, status. Qt always
    // offers resizing; this leaves it out while keeping maximise.
    enum : std::uint32_t { kFunctions = 1, kDecorations = 2 };
    enum : std::uint32_t { kMove = 4, kMinimize = 8, kMaximize = 16, kClose = 32 };
    enum : std::uint32_t { kBorder = 2, kTitle = 8, kMenu = 16, kMinimizeButton = 32, kMaximizeButton = 64 };
    const std::array<std::uint32_t, 5> hints{kFunctions | kDecorations, kMove | kMinimize | kMaximize | kClose,
                                             kBorder | kTitle | kMenu | kMinimizeButton | kMaximizeButton, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom->atom,
                        atom->atom, 32, hints.size(), hints.data());
    xcb_flush(connection);
    std::free(atom);
}

}  // namespace vantile
