/*
 * Puts a proxy over the application's style that hands out standard icons as placeholders. When
 * standardIcon is asked for a listed icon without an option, it returns a QIcon around an engine
 * that holds just the style, the icon's number and the widget. The first call that needs the
 * icon's content fetches it from the base style through Real(), and later calls reuse it.
 */
#include "deferred_icons.h"

#include <optional>

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace vantile {

namespace {

// Stands for the style's icon until something draws or measures it, then asks the
// style for it and hands every call on.
class DeferredIconEngine : public QIconEngine {
public:
    // The const_cast only lets QPointer hold the widget; it is passed on as const again.
    DeferredIconEngine(QStyle* style, QStyle::StandardPixmap icon, const QWidget* widget)
        : style_(style), icon_(icon), widget_(const_cast<QWidget*>(widget)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Real().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // `size` is in device pixels already; the icon takes it in the painter's.
        if (!(scale > 1.0)) return pixmap(size, mode, state);
        // For example, 32x32 at scale 2 asks for 16x16 at ratio 2, which is 32 device pixels
        // again; undivided, it would ask for 64.
        return Real().pixmap(size / scale, scale, mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override {
        Real().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& file_name, const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        Real().addFile(file_name, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Real().availableSizes(mode, state);
    }
    QString iconName() override { return Real().name(); }
    // Only icons the style has are deferred.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // A copy made after the first fetch carries the icon along; one made before fetches its own.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon& Real() {
        // An empty result is kept too, so the style is asked at most once per engine.
        if (!real_) real_ = style_ != nullptr ? style_->standardIcon(icon_, nullptr, widget_) : QIcon();
        return *real_;
    }

    // The icon may outlive the style or the widget: QPointer turns null then, and Real() gives an
    // empty icon or passes no widget.
    QPointer<QStyle> style_;
    QStyle::StandardPixmap icon_;
    QPointer<QWidget> widget_;
    std::optional<QIcon> real_;
};

}  // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

bool DeferredIconStyle::Deferred(StandardPixmap icon) {
    switch (icon) {
        case SP_DirIcon:
        case SP_DirOpenIcon:
        case SP_DirClosedIcon:
        case SP_DirLinkIcon:
        case SP_FileIcon:
        case SP_FileLinkIcon:
        case SP_DriveHDIcon:
        case SP_DriveFDIcon:
        case SP_DriveCDIcon:
        case SP_DriveDVDIcon:
        case SP_DriveNetIcon:
        case SP_DirHomeIcon:
        case SP_ComputerIcon:
        case SP_TrashIcon:
        case SP_DesktopIcon:
        case SP_ArrowBack:
        case SP_ArrowForward:
        case SP_ArrowUp:
        case SP_FileDialogBack:
        case SP_FileDialogToParent:
        case SP_FileDialogNewFolder:
        case SP_FileDialogDetailedView:
        case SP_FileDialogListView:
        case SP_DialogOpenButton:
        case SP_DialogSaveButton:
        case SP_DialogCancelButton:
        case SP_DialogOkButton:
            return true;
        // An icon added above must be one the style has, since the engine's isNull() says false
        // without looking.
        default:
            return false;
    }
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    // An option is not kept for later; an icon asked for with one is read now.
    if (option != nullptr || !Deferred(icon)) return QProxyStyle::standardIcon(icon, option, widget);
    // The engine gets the base style, not this one, whose standardIcon would answer Real() with
    // another deferred icon, without end. The QIcon owns the engine.
    return QIcon(new DeferredIconEngine(baseStyle(), icon, widget));
}

void DeferStandardIcons() {
    if (qobject_cast<DeferredIconStyle*>(QApplication::style()) != nullptr) return;
    // The proxy becomes the old style's owner before setStyle replaces it, so the old style lives
    // on beneath.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()));
}

}  // namespace vantile
