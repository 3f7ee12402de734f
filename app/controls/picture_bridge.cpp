/*
 * Converts colours and whole pictures between the pipeline's three-byte pixels and Qt's types,
 * pixel by pixel. Size and row order stay the same in both directions. The transparency mark is
 * applied only on the way to Qt; the way back gives plain colours.
 */
#include "controls/picture_bridge.h"

#include <QColor>
#include <QImage>

#include "pipeline/picture.h"

namespace vantile {

QColor ToQColor(TColor colour) { return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour)); }

TColor ToTColor(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return MakeColour(static_cast<std::uint8_t>(rgb.red()), static_cast<std::uint8_t>(rgb.green()),
                      static_cast<std::uint8_t>(rgb.blue()));
}

QImage ToQImage(const Picture& picture) {
    QImage image;
    ToQImage(picture, image);
    return image;
}

void ToQImage(const Picture& picture, QImage& image) {
    constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
    // A new image of a few MiB costs a page fault every 4 KiB; a re-map redraws one
    // of the same size.
    if (image.width() != picture.Width() || image.height() != picture.Height() || image.format() != kFormat ||
        !image.isDetached())
        image = QImage(picture.Width(), picture.Height(), kFormat);
    // Null for an empty picture or when the pixels could not be allocated; there is then nothing
    // to write into.
    if (image.isNull()) return;
    const TColor clear = picture.TransparentColor & 0xFFFFFF;
    // One detach for the whole image: scanLine() checks for one on every row, and a
    // 16-column picture has 65535 of them.
    uchar* const bits = image.bits();
    // Held as qsizetype so that row * stride does not overflow an int: with 65536 bytes a row, row
    // 32768 already starts at 2^31.
    const qsizetype stride = image.bytesPerLine();
    for (int row = 0; row < picture.Height(); ++row) {
        const PixelTriple* in = picture.ScanLine(row);
        auto* out = reinterpret_cast<QRgb*>(bits + row * stride);
        if (!picture.Transparent) {
            for (int column = 0; column < picture.Width(); ++column)
                out[column] = qRgb(in[column].red, in[column].green, in[column].blue);
            continue;
        }
        for (int column = 0; column < picture.Width(); ++column) {
            const PixelTriple p = in[column];
            // The premultiplied format needs colour parts of 0 where alpha is 0, hence 0u. qRgb()
            // sets alpha to 255, where premultiplied and plain values are equal.
            out[column] = ColourOf(p) == clear ? 0u : qRgb(p.red, p.green, p.blue);
        }
    }
}

Picture FromQImage(const QImage& image) {
    // One QRgb a pixel whatever the source format, so the loop needs no cases; a fully clear pixel
    // comes out black.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Picture picture(rgb.width(), rgb.height());
    for (int row = 0; row < rgb.height(); ++row) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(row));
        PixelTriple* out = picture.ScanLine(row);
        for (int column = 0; column < rgb.width(); ++column)
            out[column] = {static_cast<std::uint8_t>(qBlue(in[column])), static_cast<std::uint8_t>(qGreen(in[column])),
                           static_cast<std::uint8_t>(qRed(in[column]))};
    }
    return picture;
}

}  // namespace vantile
