// A button that never takes the focus and shows its icon 4 pixels left of its caption.
#pragma once

#include <QToolButton>

namespace vantile {

class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    // Pixels between the icon and the caption.
    static constexpr int kIconSpacing = 4;

    explicit SpeedButton(QWidget* parent = nullptr);

    // Where the icon and the caption go: the pair centred, shifted one pixel
    // right and down while `down`.
    QRect IconRect(bool down) const;
    QRect CaptionRect(bool down) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantile
