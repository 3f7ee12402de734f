// The menu's and the button's icons on a screen of device pixel ratio 2 (run with
// QT_SCALE_FACTOR=2): drawn from the 32 px pictures, not the 16 px ones blown up.
#include <QMenu>
#include <QMenuBar>

#include "app/controls/menu_style.h"
#include "app/controls/speed_button.h"
#include "app/form_main.h"
#include "qt_test_main.h"

namespace {

// The largest difference of one channel between `shown` (device pixels) and
// `picture` laid over `background` (device pixels too) by its alpha.
int LargestDifference(const QImage& shown, const QImage& picture, const QImage& background) {
    // Pixels are matched by the same x and y in the three images, and `picture` sets the bounds,
    // so `shown` and `background` must be cut to its size first.
    int largest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor p = picture.pixelColor(x, y);
            const QColor s = shown.pixelColor(x, y);
            const QColor b = background.pixelColor(x, y);
            const double a = p.alphaF();
            // Expected channel for one pixel: 200 over 100 at alpha 0.5 gives 150, an opaque pixel
            // gives the picture's own value and a clear one the background's.
            const auto over = [a](int top, int bottom) { return int(std::lround(top * a + bottom * (1 - a))); };
            largest = std::max({largest, std::abs(s.red() - over(p.red(), b.red())),
                                std::abs(s.green() - over(p.green(), b.green())),
                                std::abs(s.blue() - over(p.blue(), b.blue()))});
        }
    }
    return largest;
}

}  // namespace

class TestHiDpiIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void iconsDrawnAtTheScreensRatio_data();
    void iconsDrawnAtTheScreensRatio();

private:
    std::unique_ptr<TForm1> form_;
};

void TestHiDpiIcons::initTestCase() {
    // The test below turns logical positions into device pixels by a fixed factor of 2, so another
    // ratio must stop the run here.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestHiDpiIcons::iconsDrawnAtTheScreensRatio_data() {
    QTest::addColumn<bool>("in_menu");
    QTest::addColumn<QString>("picture");
    QTest::newRow("the Load button") << false << ":/icons/png_image0@2x.png";
    QTest::newRow("Load PNG in the menu") << true << ":/icons/png_image0@2x.png";
    QTest::newRow("Exit in the menu") << true << ":/icons/png_image1@2x.png";
}

void TestHiDpiIcons::iconsDrawnAtTheScreensRatio() {
    QFETCH(bool, in_menu);
    QFETCH(QString, picture);
    QImage shown;
    QImage face;  // the same without the icon
    QPoint at;  // the icon's top-left, in logical pixels
    if (in_menu) {
        // Opened as a person would, from its title in the menu bar.
        QTest::mouseClick(form_->MainMenu1, Qt::LeftButton, {},
                          form_->MainMenu1->actionGeometry(form_->File1->menuAction()).center());
        // The popup has to be open before its item geometry and grabs mean anything.
        QTRY_VERIFY(form_->File1->isVisible());
        // The picture's file name picks the item: "image0" means Load PNG, anything else Exit.
        QAction* item = picture.contains("image0") ? form_->LoadPNG1 : form_->Exit1;
        shown = form_->File1->grab().toImage();
        at = form_->File1->actionGeometry(item).topLeft() + QPoint(1, 1);
        // The icon is kept aside and put back after the second grab, so later rows still find it.
        // That grab happens while the menu is open, which keeps the rest of the item's look alike
        // in both images.
        const QIcon icon = item->icon();
        item->setIcon(QIcon());
        face = form_->File1->grab().toImage();
        item->setIcon(icon);
        form_->File1->close();
    } else {
        shown = form_->PngSpeedButton1->grab().toImage();
        const QIcon drawn = form_->PngSpeedButton1->icon();
        form_->PngSpeedButton1->setIcon(QIcon());
        face = form_->PngSpeedButton1->grab().toImage();
        form_->PngSpeedButton1->setIcon(drawn);
        const QSize icon = form_->PngSpeedButton1->iconSize();
        // Icon, gap and caption are centred as one block. With a button 75 wide and a block of 53,
        // the icon starts at (75 - 53) / 2 = 11.
        const int pair = icon.width() + vantile::SpeedButton::kIconSpacing +
                         form_->PngSpeedButton1->fontMetrics().horizontalAdvance(form_->PngSpeedButton1->text());
        at = QPoint((form_->PngSpeedButton1->width() - pair) / 2, (form_->PngSpeedButton1->height() - icon.height()) / 2);
    }
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    const QImage drawing(picture);
    QCOMPARE(drawing.size(), QSize(32, 32));
    // Grabs are addressed in device pixels: a logical corner of (5, 3) becomes (10, 6), and 16
    // logical pixels span 32.
    const QRect place(2 * at, QSize(32, 32));
    const int difference =
        LargestDifference(shown.copy(place), drawing.convertToFormat(QImage::Format_ARGB32), face.copy(place));
    // Two levels of 255 are allowed for rounding in the blend.
    QVERIFY2(difference <= 2, qPrintable(QStringLiteral("a channel differs by %1 from the 32 px drawing").arg(difference)));
}

VANTILE_QTEST_MAIN(TestHiDpiIcons)
#include "tst_hidpi_icons.moc"
