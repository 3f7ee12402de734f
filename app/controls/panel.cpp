/*
 * Paints a flat coloured rectangle with an optional frame and a centred caption, and turns a left
 * press and release into one clicked(). The setters store a value and schedule a repaint, and
 * paintEvent reads what they stored. pressed_ carries the press over to the release.
 */
#include "controls/panel.h"

#include <QMouseEvent>
#include <QPainter>

namespace vantile {

Panel::Panel(QWidget* parent)
    : QWidget(parent), color_(palette().color(QPalette::Window)), caption_color_(palette().color(QPalette::WindowText)) {
    setFocusPolicy(Qt::NoFocus);
}

void Panel::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void Panel::SetCaptionColor(const QColor& color) {
    caption_color_ = color;
    update();
}

void Panel::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void Panel::SetBordered(bool bordered) {
    bordered_ = bordered;
    update();
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect inside = rect();
    if (bordered_) {
        painter.fillRect(inside, Qt::black);  // the window-frame colour
        inside.adjust(1, 1, -1, -1);
    }
    painter.fillRect(inside, color_);
    if (caption_.isEmpty()) return;
    painter.setPen(caption_color_);
    painter.drawText(inside, Qt::AlignCenter, caption_);
}

void Panel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
}

void Panel::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press even when the cursor has left it, so
    // the rect() test lets the user drag off to cancel.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit clicked();
}

}  // namespace vantile
