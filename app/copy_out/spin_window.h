// The spin preview: a separate window that draws the mapped picture as the spinning
// line shows it, following the mapped picture view as it changes.
#pragma once

#include <functional>
#include <optional>

#include <QImage>
#include <QWidget>

#include "preview/spin_image.h"

namespace vantile {

class PictureView;

class SpinWindow : public QWidget {
    Q_OBJECT
public:
    // Follows `mapped`, titled after `file_name()` (the loaded file, empty when none);
    // a window of its own over `main_window`, closed with it.
    SpinWindow(const PictureView* mapped, std::function<QString()> file_name, QWidget* main_window);

    // The side of the disc: the largest that fits, in device pixels.
    int DiscSize() const;
    // Where the disc is drawn, centred.
    QRect DiscRect() const;
    // The disc as last drawn, DiscSize() square; null before the first paint.
    const QImage& Drawn() const { return drawn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Follow();

    const PictureView* mapped_;
    std::function<QString()> file_name_;
    std::optional<SpinLayout> layout_;  // for the disc's size, kept while it stays
    QImage drawn_;
    bool stale_ = true;  // the mapped picture changed since drawn_ was made
};

}  // namespace vantile
