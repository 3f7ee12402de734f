// A frameless view that draws its picture stretched and proportional at its top-left.
#pragma once

#include <QImage>
#include <QWidget>

#include "pipeline/picture.h"

namespace vantile {

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // Shows a copy of `picture`; an empty (0 x 0) picture shows nothing.
    void SetPicture(const Picture& picture);
    // Shows `picture`, taken over without a copy.
    void SetPicture(Picture&& picture);
    // The same with the picture already made as drawn: ToQImage(picture), or a null
    // image to have it made here if it is needed.
    void SetPicture(Picture&& picture, QImage&& drawn);
    // Whether a view keeps `picture` as drawn, in an image of its own; an opaque
    // picture whose rows QImage takes as they lie is drawn from its own pixels.
    static bool NeedsImage(const Picture& picture);
    // The picture shown, 0 x 0 when there is none.
    const Picture& GetPicture() const { return picture_; }
    // True while a picture of at least one pixel is shown.
    bool HasPicture() const { return picture_.Width() > 0 && picture_.Height() > 0; }
    // The rectangle the picture covers (FitPictureRect from the top-left); empty without one.
    QRect DrawnRect() const;

signals:
    // A SetPicture took place: the picture shown may differ.
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture picture_;
    QImage image_;  // picture_ as drawn, transparency mark applied; none where its pixels are drawn
};

}  // namespace vantile
