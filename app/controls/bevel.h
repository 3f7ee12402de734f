// An etched line under the menu bar: row 0 in the shadow colour, row 1 in the highlight.
#pragma once

#include <QFrame>

namespace vantile {

// A QFrame so that Designer treats it as a line; it paints both rows across the
// full width, where the style's etched line leaves out an end pixel.
class Bevel : public QFrame {
    Q_OBJECT
public:
    explicit Bevel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vantile
