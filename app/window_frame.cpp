#include "window_frame.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>  // QNativeInterface::QX11Application: the xcb connection
#include <xcb/xcb.h>

namespace vantile {

namespace {

// How long start-up waits for the window manager to state the frame it will add.
constexpr auto kFrameAnswerWait = std::chrono::milliseconds(250);
// A window manager answers within a millisecond or so; each look is one round trip.
constexpr auto kFramePoll = std::chrono::microseconds(200);

// A resize step larger than any screen: a window manager that keeps to the steps
// lets no drag reach the next one.
constexpr int kNoStep = 32767;
// How long a size change may wait for the window manager's maximised state.
constexpr auto kSettle = std::chrono::milliseconds(250);

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                              nullptr),
        &std::free);
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The 32-bit values of `property` on `window`, none when it is not set.
std::vector<std::uint32_t> Property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type) {
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr),
        &std::free);
    if (reply == nullptr || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// The frame (left, top, right, bottom) that the window manager will put around the
// still unmapped `window`, asked for as the EWMH allows; none if it does not answer.
std::optional<QMargins> AskFrameExtents(QWidget* window) {
    // The offscreen platform may offer the X11 interface too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());  // creates the native window, unmapped
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    if (geometry == nullptr) return std::nullopt;
    const xcb_window_t root = geometry->root;

    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    // Without a window manager that offers the request nobody would answer it.
    const std::vector<std::uint32_t> offered =
        Property32(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (std::find(offered.begin(), offered.end(), request) == offered.end()) return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // Qt's event thread takes the PropertyNotify; reading the property is enough.
    const auto deadline = std::chrono::steady_clock::now() + kFrameAnswerWait;
    do {
        const std::vector<std::uint32_t> lrtb = Property32(connection, id, extents, XCB_ATOM_CARDINAL);
        if (lrtb.size() == 4) return QMargins(int(lrtb[0]), int(lrtb[2]), int(lrtb[1]), int(lrtb[3]));
        std::this_thread::sleep_for(kFramePoll);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Centres `window` again once it is first painted, when the window manager has
// framed it and Qt knows the frame.
class CentreOnceFramed : public QObject {
public:
    explicit CentreOnceFramed(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint) {
            window_->removeEventFilter(this);
            QTimer::singleShot(0, window_, [window = window_] { PlaceAtDesktopCentre(window); });
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
};

// Fixed size by resize steps rather than minimum = maximum size: openbox, xfwm4 and
// icewm refuse to maximise a window whose size hints forbid any other size, and
// openbox also one whose Motif hints leave out resizing. Maximised, the steps are
// dropped, as icewm keeps to them there too and would leave the window small.
// A size the steps do not stop (openbox's keyboard resize takes one whole step)
// is put back once the window manager has settled.
class FrameSizeLock : public QObject {
public:
    explicit FrameSizeLock(QWidget* window) : QObject(window), window_(window), size_(window->size()) {
        restore_.setSingleShot(true);
        restore_.setInterval(kSettle);
        connect(&restore_, &QTimer::timeout, this, [this] {
            if (!Maximised() && window_->size() != size_) window_->resize(size_);
        });
        window->installEventFilter(this);
        Apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        if (event->type() == QEvent::WindowStateChange) Apply();
        // Checked after a pause: a window manager may resize before it states the maximised state.
        if (event->type() == QEvent::Resize && window_->size() != size_) restore_.start();
        return false;
    }

private:
    bool Maximised() const { return window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen); }

    void Apply() {
        if (Maximised()) {
            window_->setSizeIncrement(0, 0);
        } else {
            window_->setBaseSize(size_);
            window_->setSizeIncrement(kNoStep, kNoStep);
        }
    }

    QWidget* window_;
    QSize size_;
    QTimer restore_;
};

}  // namespace

QPoint DesktopCentre(const QSize& outer, const QRect& desktop) {
    // div drops the fraction; both operands are positive once clamped below.
    const int x = (desktop.width() - outer.width()) / 2;
    const int y = (desktop.height() - outer.height()) / 2;
    return desktop.topLeft() + QPoint(std::max(x, 0), std::max(y, 0));
}

void PlaceAtDesktopCentre(QWidget* window) {
    const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect desktop = screen->virtualGeometry();
    if (window->isVisible()) {
        window->move(DesktopCentre(window->frameGeometry().size(), desktop));
        return;
    }
    // Until the window is shown Qt knows nothing of the frame, and once its native window
    // exists it places the client area (static gravity): that goes inside the frame.
    const std::optional<QMargins> frame = AskFrameExtents(window);
    if (!frame) new CentreOnceFramed(window);
    const QMargins known = frame.value_or(QMargins());
    window->move(DesktopCentre(window->size().grownBy(known), desktop) + QPoint(known.left(), known.top()));
}

void ForbidDragResize(QWidget* window) { new FrameSizeLock(window); }

}  // namespace vantile
