// Draws the menu rows the window's own way: icon column, 19-pixel rows, 8-pixel separators.
#pragma once

#include <QProxyStyle>

namespace vantile {

class MenuStyle : public QProxyStyle {
    Q_OBJECT
public:
    static constexpr int kIconSize = 16;
    static constexpr int kRowHeight = kIconSize + 3;
    static constexpr int kIconColumn = 16;
    static constexpr int kSeparatorHeight = 8;
    static constexpr int kSeparatorLine = 4;  // the etched line's distance from the row's top
    static constexpr int kCaptionGap = 4;     // between the icon column and the caption

    // Draws over the application's current style.
    MenuStyle();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
};

}  // namespace vantile
