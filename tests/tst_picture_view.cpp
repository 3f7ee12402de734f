#include "app/controls/picture_bridge.h"
#include "app/controls/picture_view.h"
#include "app/load/new_picture.h"
#include "pipeline/line_text.h"
#include "pipeline/picture.h"
#include "qt_test_main.h"

using vantile::Picture;
using vantile::PixelTriple;
using vantile::PictureView;

namespace {

const QColor kBackground(255, 0, 255);

// Every pixel a distinct colour, so each block on screen names its source pixel.
Picture Distinct(int width, int height) {
    Picture picture(width, height);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            picture.ScanLine(r)[c] = {static_cast<std::uint8_t>(r % 251), static_cast<std::uint8_t>(c * 8),
                                      static_cast<std::uint8_t>(r / 251)};
    return picture;
}

QColor ColourAt(const Picture& picture, int column, int row) {
    const PixelTriple p = picture.ScanLine(row)[column];
    return QColor(p.red, p.green, p.blue);
}

// The view inside a parent painted in kBackground, as the window's background shows through.
struct Stage {
    QWidget parent;
    PictureView* view;
    Stage() : view(new PictureView(&parent)) {
        parent.resize(200, 200);
        parent.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, kBackground);
        parent.setPalette(palette);
        view->setGeometry(0, 0, 200, 200);
    }
    QImage Grab() { return parent.grab().toImage(); }
};

int BackgroundPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == kBackground;
    return n;
}

}  // namespace

class TestPictureView : public QObject {
    Q_OBJECT
private slots:
    void nothingIsDrawnWithoutAPicture_data();
    void nothingIsDrawnWithoutAPicture();
    void tallPictureAtTheLeftInSolidBlocks();
    void flatPictureAtTheTop();
    void transparentColourLeftUndrawn();
    void bridgeRoundTrip();
    void bridgeReusesOnlyAnImageOfItsOwn();
    void newPictureIsWhatTheChainMakes_data();
    void newPictureIsWhatTheChainMakes();
};

void TestPictureView::nothingIsDrawnWithoutAPicture_data() {
    QTest::addColumn<int>("height");
    QTest::newRow("no picture") << 0;
    QTest::newRow("16x3201 draws 0 x 200") << 3201;
}

void TestPictureView::nothingIsDrawnWithoutAPicture() {
    QFETCH(int, height);
    Stage stage;
    if (height > 0) stage.view->SetPicture(Distinct(16, height));
    QCOMPARE(BackgroundPixels(stage.Grab()), 200 * 200);
}

// 16 x 40 is drawn 80 x 200: every picture pixel a solid 5 x 5 block, the background right of it.
void TestPictureView::tallPictureAtTheLeftInSolidBlocks() {
    Stage stage;
    const Picture picture = Distinct(16, 40);
    stage.view->SetPicture(picture);
    const QImage image = stage.Grab();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor expected = x < 80 ? ColourAt(picture, x / 5, y / 5) : kBackground;
            if (QColor(image.pixel(x, y)) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(QColor(image.pixel(x, y)).name())));
        }
}

// 16 x 10 is drawn 200 x 124 from the top-left; row 124 on shows the background.
void TestPictureView::flatPictureAtTheTop() {
    Stage stage;
    const Picture picture = Distinct(16, 10);
    stage.view->SetPicture(picture);
    const QImage image = stage.Grab();
    QCOMPARE(stage.view->DrawnRect(), QRect(0, 0, 200, 124));
    QCOMPARE(QColor(image.pixel(0, 0)), ColourAt(picture, 0, 0));
    QCOMPARE(QColor(image.pixel(199, 123)), ColourAt(picture, 15, 9));
    QCOMPARE(QColor(image.pixel(0, 124)), kBackground);
    QCOMPARE(BackgroundPixels(image), 200 * 76);
}

void TestPictureView::transparentColourLeftUndrawn() {
    Stage stage;
    Picture picture(16, 16, {10, 20, 30});
    picture.ScanLine(3)[4] = {1, 2, 3};
    picture.ScanLine(3)[5] = {1, 2, 4};  // one channel off: drawn
    picture.Transparent = true;
    picture.TransparentColor = vantile::ColourOf({1, 2, 3});
    stage.view->SetPicture(picture);
    QImage image = stage.Grab();
    // 16 x 16 fills the view: each pixel a 12.5-pixel block; sample inside the blocks.
    QCOMPARE(QColor(image.pixel(4 * 12 + 6, 3 * 12 + 6)), kBackground);
    QCOMPARE(QColor(image.pixel(5 * 12 + 8, 3 * 12 + 6)), QColor(4, 2, 1));
    QCOMPARE(QColor(image.pixel(100, 100)), QColor(30, 20, 10));

    picture.Transparent = false;  // without the mark the same colour is drawn
    stage.view->SetPicture(picture);
    image = stage.Grab();
    QCOMPARE(QColor(image.pixel(4 * 12 + 6, 3 * 12 + 6)), QColor(3, 2, 1));
}

void TestPictureView::bridgeRoundTrip() {
    const Picture picture = Distinct(16, 300);
    QCOMPARE(vantile::FromQImage(vantile::ToQImage(picture)), picture);
    // 00BBGGRR: red is the low byte.
    QCOMPARE(vantile::ToQColor(0x3C2B1A), QColor(0x1A, 0x2B, 0x3C));
    QCOMPARE(vantile::ToTColor(QColor(0x1A, 0x2B, 0x3C)), vantile::TColor{0x3C2B1A});
}

// Converting into an image of the same size writes its pixels anew, but never into
// pixels that another image still shares, and another size gets an image of its own.
void TestPictureView::bridgeReusesOnlyAnImageOfItsOwn() {
    const Picture first = Distinct(16, 300);
    Picture second = first;
    second.ScanLine(7)[3] = {9, 8, 7};
    QImage image = vantile::ToQImage(first);
    const QImage kept = image;  // shares the pixels
    vantile::ToQImage(second, image);
    QCOMPARE(vantile::FromQImage(image), second);
    QCOMPARE(vantile::FromQImage(kept), first);
    vantile::ToQImage(first, image);  // now its own: reused in place
    QCOMPARE(vantile::FromQImage(image), first);
    const Picture other = Distinct(16, 5);
    vantile::ToQImage(other, image);
    QCOMPARE(image.size(), QSize(16, 5));
    QCOMPARE(vantile::FromQImage(image), other);
}

// A load's parts made on their threads are those the chain makes one after another.
void TestPictureView::newPictureIsWhatTheChainMakes_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("drawn");  // the pictures as drawn are made too
    QTest::newRow("sixteen columns") << 16 << 600 << false << true;
    QTest::newRow("sixteen columns, transparency mark") << 16 << 600 << true << true;
    QTest::newRow("narrower: no codes") << 15 << 600 << false << true;
    // Large enough for threads of its own.
    QTest::newRow("large") << 16 << 5000 << true << true;
    QTest::newRow("large and narrower") << 15 << 5000 << false << true;
    // For views that draw the pictures from their pixels.
    QTest::newRow("not drawn") << 16 << 600 << false << false;
    QTest::newRow("large, not drawn") << 16 << 5000 << false << false;
}

void TestPictureView::newPictureIsWhatTheChainMakes() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, transparent);
    QFETCH(bool, drawn);
    Picture source = Distinct(width, height);
    for (int r = 0; r < height; r += 3) source.ScanLine(r)[r % width] = {0, 0, 0};  // colours that come back
    source.Transparent = transparent;
    source.TransparentColor = 0;
    vantile::ColourMap map;
    vantile::CollectColours(source, map);
    const Picture mapped = vantile::MapPicture(source, map);
    const auto codes = vantile::EncodeLines(mapped);
    vantile::NewPicture made(source, drawn);
    QCOMPARE(made.HasCodes(), codes.has_value());
    QCOMPARE(made.Lines(), codes ? vantile::LinesText(*codes) : std::string());
    made.Wait();
    const vantile::ColourMap made_map = made.TakeMap();
    QCOMPARE(made_map.Count(), map.Count());
    for (int i = 0; i < map.Count(); ++i) QCOMPARE(made_map.EntryText(i), map.EntryText(i));
    QCOMPARE(made.TakeSourceImage(), drawn ? vantile::ToQImage(source) : QImage());
    QCOMPARE(made.TakeMappedPicture(), mapped);
    QCOMPARE(made.TakeMappedImage(), drawn ? vantile::ToQImage(mapped) : QImage());
}

VANTILE_QTEST_MAIN(TestPictureView)
#include "tst_picture_view.moc"
