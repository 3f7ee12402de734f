// The one bridge between the pipeline's pictures and colours and Qt's.
#pragma once

#include "colour/palette.h"

class QColor;
class QImage;

namespace vantile {

class Picture;

// The TColor (00BBGGRR) as an opaque QColor.
QColor ToQColor(TColor colour);
// The QColor's red, green and blue as a TColor; alpha is dropped. For the tests only.
TColor ToTColor(const QColor& colour);

// The picture as a premultiplied ARGB image of the same size; under the
// transparency mark, pixels of exactly TransparentColor become fully clear.
QImage ToQImage(const Picture& picture);
// The same into `image`, whose pixels are reused when it has that size and format
// and shares them with no other image.
void ToQImage(const Picture& picture, QImage& image);
// The image's pixels as a picture of the same size, alpha dropped, no mark set. For
// the tests only: they check ToQImage against it.
Picture FromQImage(const QImage& image);

}  // namespace vantile
