/*
 * Pins down the drawn size of a picture scaled into a view with its shape kept and fractions cut
 * off. Two tables give worked sizes, one for 16-column pictures in a 200 x 200 view and one for
 * other shapes. A sweep over 2,000 heights then compares the function with integer arithmetic, so
 * a change in rounding shows even at heights the tables leave out.
 */
#include "app/controls/fit_picture_rect.h"
#include "qt_test_main.h"

using vantile::DrawnSize;
using vantile::FitPictureRect;

class TestFitPictureRect : public QObject {
    Q_OBJECT
private slots:
    void sixteenColumnPictures_data();
    void sixteenColumnPictures();
    void otherShapes_data();
    void otherShapes();
    void onlyTenRowsDifferFromExactArithmetic();
};

// Up to 16 rows the width fills the view and the height is computed; beyond that the roles swap. A
// width of 0 is an expected result, so a caller must cope with a size that has no area.
void TestFitPictureRect::sixteenColumnPictures_data() {
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("16x1") << 1 << 200 << 12;     // 200 / 16 = 12.5
    QTest::newRow("16x4") << 4 << 200 << 50;
    QTest::newRow("16x8") << 8 << 200 << 100;
    QTest::newRow("16x10") << 10 << 200 << 124;  // the double 1.6 is a little above 1.6
    QTest::newRow("16x15") << 15 << 200 << 187;  // 187.5
    QTest::newRow("16x16") << 16 << 200 << 200;
    QTest::newRow("16x17") << 17 << 188 << 200;  // 200 * 16 / 17 = 188.2
    QTest::newRow("16x32") << 32 << 100 << 200;
    QTest::newRow("16x40") << 40 << 80 << 200;
    QTest::newRow("16x100") << 100 << 32 << 200;
    QTest::newRow("16x400") << 400 << 8 << 200;
    QTest::newRow("16x3200") << 3200 << 1 << 200;
    QTest::newRow("16x3201") << 3201 << 0 << 200;  // 0.9997: nothing is drawn
    QTest::newRow("16x65535") << 65535 << 0 << 200;
}

void TestFitPictureRect::sixteenColumnPictures() {
    QFETCH(int, h);
    QFETCH(int, width);
    QFETCH(int, height);
    QCOMPARE(FitPictureRect(16, h, 200, 200), (DrawnSize{width, height}));
}

void TestFitPictureRect::otherShapes_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("cw");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // A wide picture in a flat view: the height bound wins, width = trunc(50 * 4).
    QTest::newRow("wide in flat view") << 400 << 100 << 300 << 50 << 200 << 50;
    // A tall picture in a narrow view: the width bound wins, height = trunc(20 * 2).
    QTest::newRow("tall in narrow view") << 10 << 20 << 20 << 100 << 20 << 40;
    // Both bounds agree here: the factor is 200 / 2 = 100.
    QTest::newRow("small is enlarged") << 2 << 2 << 200 << 200 << 200 << 200;
}

void TestFitPictureRect::otherShapes() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, cw);
    QFETCH(int, ch);
    QFETCH(int, width);
    QFETCH(int, height);
    QCOMPARE(FitPictureRect(w, h, cw, ch), (DrawnSize{width, height}));
}

// Exact: height = 200 * h div 16 for h < 16, width = 200 * 16 div h from 16 on.
void TestFitPictureRect::onlyTenRowsDifferFromExactArithmetic() {
    // Gathering the heights lets the one known mismatch stand: at h = 10 exact arithmetic gives
    // 200 * 10 / 16 = 125, the function 124.
    QList<int> differing;
    for (int h = 1; h <= 2000; ++h) {
        const DrawnSize exact = h < 16 ? DrawnSize{200, 200 * h / 16} : DrawnSize{200 * 16 / h, 200};
        if (!(FitPictureRect(16, h, 200, 200) == exact)) differing.append(h);
    }
    QCOMPARE(differing, QList<int>{10});
}

VANTILE_QTEST_MAIN(TestFitPictureRect)
#include "tst_fit_picture_rect.moc"
