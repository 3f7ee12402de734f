// The style's standard icons, read from their files when first drawn.
#pragma once

#include <QProxyStyle>

namespace vantile {

// The application style with the standard icons of files, folders, drives and the
// chooser's buttons drawn as the style draws them, but read only when first drawn
// or measured: the style reads every size of each from its files (and the icon theme
// with them) when asked, and the chooser, made with the window, asks for a score of
// them that the window's first paint never shows.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes `base` over, as QProxyStyle does.
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Whether `icon` is read when first drawn; each of these is one the style has.
    static bool Deferred(StandardPixmap icon);
};

// Makes the application's style a DeferredIconStyle over the one it has; once only.
void DeferStandardIcons();

}  // namespace vantile
