/*
 * Gives menus and the menu bar a classic look with fixed measures and leaves other elements, sizes
 * and metrics to the base style. sizeFromContents and drawControl must stay in step: both build a
 * row from kIconColumn, kCaptionGap and the caption before the tab, so a change to one layout
 * needs the same change in the other.
 */
#include "controls/menu_style.h"

#include <QPainter>
#include <QStyleOptionMenuItem>
#include <qdrawutil.h>  // qDrawShadeRect, qDrawShadeLine: the classic raised and etched edges

namespace vantile {

MenuStyle::MenuStyle() : QProxyStyle(nullptr) {}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                  const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Menu bar items have a contents type of their own, so their size comes from the base style
    // although drawControl paints them.
    if (type != CT_MenuItem || item == nullptr) return QProxyStyle::sizeFromContents(type, option, size, widget);
    if (item->menuItemType == QStyleOptionMenuItem::Separator) return QSize(kIconColumn, kSeparatorHeight);
    // As wide as the icon column and the caption need; no shortcut text is ever shown.
    QString caption = item->text.section(u'\t', 0, 0);
    const int caption_width = item->fontMetrics.horizontalAdvance(caption.remove(u'&'));
    // drawControl leaves one gap before the caption and one after it; the third is slack inside
    // the caption's rectangle.
    return QSize(kIconColumn + kCaptionGap + caption_width + 2 * kCaptionGap, kRowHeight);
}

int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
        // Without margins the rows reach right up to the panel's frame.
        case PM_MenuHMargin:
        case PM_MenuVMargin:
            return 0;
        case PM_MenuPanelWidth:
            return 2;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void MenuStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item == nullptr || (element != CE_MenuItem && element != CE_MenuBarItem)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QPalette& pal = item->palette;
    const QRect row = item->rect;
    const int text_flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextSingleLine;
    // Each way out from here must call restore(), or the pen set for this item would carry over to
    // whatever is painted next.
    painter->save();
    if (element == CE_MenuBarItem) {
        // Text only: raised while the mouse is over it, sunken while its menu is open.
        painter->fillRect(row, pal.button());
        // Sunken is tested first, so an item in both states is drawn as open.
        if (item->state & State_Sunken)
            qDrawShadeRect(painter, row, pal, true, 1);
        else if (item->state & State_Selected)
            qDrawShadeRect(painter, row, pal, false, 1);
        painter->setPen(pal.color(QPalette::ButtonText));
        painter->drawText(row, text_flags | Qt::AlignHCenter, item->text);
        painter->restore();
        return;
    }
    painter->fillRect(row, pal.button());
    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        const int y = row.top() + kSeparatorLine;
        qDrawShadeLine(painter, row.left(), y, row.right(), y, pal, true, 1, 0);
        painter->restore();
        return;
    }
    // A disabled row under the mouse gets neither the highlight nor the raised icon edge.
    const bool highlighted = (item->state & State_Selected) && (item->state & State_Enabled);
    const QRect icon_rect(row.left() + 1, row.top() + 1, kIconSize, kIconSize);
    if (highlighted) {
        // The bar starts after the icon column, so the icon keeps the button colour behind it.
        painter->fillRect(QRect(row.left() + kIconColumn, row.top(), row.width() - kIconColumn, row.height()),
                          pal.highlight());
        // The icon sits one pixel in from the row's corner, so growing its rectangle by one on
        // each side puts the edge around the icon, starting exactly at that corner.
        if (!item->icon.isNull()) qDrawShadeRect(painter, icon_rect.adjusted(-1, -1, 1, 1), pal, false, 1);
    }
    if (!item->icon.isNull()) {
        const QIcon::Mode mode = item->state & State_Enabled ? QIcon::Normal : QIcon::Disabled;
        // At the ratio of the device painted on: a HiDPI screen takes the 32 px drawing.
        const qreal ratio = painter->device()->devicePixelRatio();
        painter->drawPixmap(icon_rect, item->icon.pixmap(QSize(kIconSize, kIconSize), ratio, mode));
    }
    const QRect caption_rect = row.adjusted(kIconColumn + kCaptionGap, 0, -kCaptionGap, 0);
    painter->setPen(pal.color(highlighted ? QPalette::HighlightedText : QPalette::ButtonText));
    // Cuts at the tab just as the measuring does: "Load\tCtrl+L" is painted as "Load".
    painter->drawText(caption_rect, text_flags | Qt::AlignLeft, item->text.section(u'\t', 0, 0));
    painter->restore();
}

}  // namespace vantile
