/*
 * Checks the icons built into the program's resources, both by their raw header bytes and by the
 * pixels they decode to. The header checks pin the stored format, which decoding to ARGB32 would
 * hide; the pixel checks then prove that transparency and colours are really used. The resources
 * are registered once, before the tests read from them.
 */
#include <QFile>
#include <QImage>
#include <QtEndian>

#include "qt_test_main.h"

namespace {
// A file that can't be opened gives an empty array, which fails the callers' first check.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

class TestIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Q_INIT_RESOURCE(vantile); }
    void menuIconsAreSoftRgbaPngs_data();
    void menuIconsAreSoftRgbaPngs();
    void applicationIconIsSixteenColoursWithMask();
};

void TestIcons::menuIconsAreSoftRgbaPngs_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("PngImage0") << ":/icons/png_image0.png";
    QTest::newRow("PngImage1") << ":/icons/png_image1.png";
}

void TestIcons::menuIconsAreSoftRgbaPngs() {
    QFETCH(QString, path);
    const QByteArray png = Read(path);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    // IHDR data follows signature, length and type: width, height, depth, colour type, ..., interlace.
    const auto* ihdr = reinterpret_cast<const uchar*>(png.constData()) + 16;
    QCOMPARE(qFromBigEndian<quint32>(ihdr), 16u);
    QCOMPARE(qFromBigEndian<quint32>(ihdr + 4), 16u);
    QCOMPARE(int(ihdr[8]), 8);   // bits per channel
    QCOMPARE(int(ihdr[9]), 6);   // red, green, blue, alpha
    QCOMPARE(int(ihdr[12]), 0);  // not interlaced
    const QImage image = QImage::fromData(png).convertToFormat(QImage::Format_ARGB32);
    int soft = 0, opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int a = qAlpha(image.pixel(x, y));
            soft += a > 0 && a < 255;
            opaque += a == 255;
        }
    QVERIFY2(soft > 0, "soft edges need partly transparent pixels");
    // More than 64 of the 256 pixels, over a quarter, must be fully opaque.
    QVERIFY(opaque > 64);
}

void TestIcons::applicationIconIsSixteenColoursWithMask() {
    const QByteArray ico = Read(QStringLiteral(":/icons/main_icon.ico"));
    // 6 bytes of file header and a 16-byte directory entry make 22; the bitmap's own header takes
    // 40 more.
    QVERIFY(ico.size() > 22 + 40);
    const auto* entry = reinterpret_cast<const uchar*>(ico.constData()) + 6;
    QCOMPARE(int(entry[0]), 32);
    QCOMPARE(int(entry[1]), 32);
    QCOMPARE(int(entry[2]), 16);                               // colours
    QCOMPARE(qFromLittleEndian<quint16>(entry + 6), quint16(4));  // bits per pixel
    const QImage image = QImage::fromData(ico, "ICO").convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);  // the mask clears the corners
    QCOMPARE(qAlpha(image.pixel(16, 16)), 255);
    // Pixels that aren't opaque are left out, so a colour hidden under the mask can't satisfy the
    // checks below.
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(image.pixel(x, y)) == 255) colours.insert(image.pixel(x, y));
    QVERIFY(colours.contains(qRgb(0, 128, 128)));   // teal disc
    QVERIFY(colours.contains(qRgb(255, 255, 0)));   // yellow bolt
}

VANTILE_QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
