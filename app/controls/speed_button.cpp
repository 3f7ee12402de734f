/*
 * Lays out and paints a tool button by hand: the style supplies the face, and IconRect and
 * CaptionRect place the icon and the text on it. paintEvent gives both the same pressed flag, so
 * the pair moves together.
 */
#include "controls/speed_button.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace vantile {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

QRect SpeedButton::IconRect(bool down) const {
    const QSize icon = iconSize();
    const int text_width = fontMetrics().horizontalAdvance(text());
    // A 16-pixel icon and a 40-pixel caption make 16 + 4 + 40 = 60, so in a 100-pixel button the
    // icon starts at 20 and the caption at 40. Without a caption the gap drops out too.
    const int pair = icon.width() + (text().isEmpty() ? 0 : kIconSpacing + text_width);
    const int shift = down ? 1 : 0;
    return QRect((width() - pair) / 2 + shift, (height() - icon.height()) / 2 + shift, icon.width(), icon.height());
}

QRect SpeedButton::CaptionRect(bool down) const {
    const QRect icon = IconRect(down);
    const int text_width = fontMetrics().horizontalAdvance(text());
    // QRect::right() is the last column inside the rectangle, hence the + 1.
    return QRect(icon.right() + 1 + kIconSpacing, (down ? 1 : 0), text_width, height());
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const bool down = option.state & QStyle::State_Sunken;
    // The style draws the raised or sunken face only; icon and caption are placed here.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    painter.drawPixmap(IconRect(down), icon().pixmap(iconSize(), devicePixelRatio()));
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(CaptionRect(down), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace vantile
