#include <QScreen>
#include <QWidget>

#include "app/window_frame.h"
#include "qt_test_main.h"

class TestWindowFrame : public QObject {
    Q_OBJECT
private slots:
    void desktopCentre_data();
    void desktopCentre();
    void centredAgainOnceFramed();
    void resizedFrameGoesBack();
    void maximisedFrameGrowsAndRestores();
};

void TestWindowFrame::desktopCentre_data() {
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QPoint>("expected");
    const QRect full_hd(0, 0, 1920, 1080);
    // (1920 - 632) div 2 = 644, (1080 - 605) div 2 = 237 (237.5 dropped).
    QTest::newRow("1920x1080") << QSize(632, 605) << full_hd << QPoint(644, 237);
    QTest::newRow("odd widths drop the half") << QSize(617, 549) << full_hd << QPoint(651, 265);
    QTest::newRow("narrower desktop") << QSize(632, 605) << QRect(0, 0, 600, 800) << QPoint(0, 97);
    QTest::newRow("lower desktop") << QSize(632, 605) << QRect(0, 0, 800, 480) << QPoint(84, 0);
    QTest::newRow("desktop smaller both ways") << QSize(632, 605) << QRect(0, 0, 320, 240) << QPoint(0, 0);
    // A desktop whose corner is not the origin keeps the same offsets from its corner.
    QTest::newRow("shifted desktop") << QSize(632, 605) << QRect(-1920, 0, 3840, 1080) << QPoint(-316, 237);
}

void TestWindowFrame::desktopCentre() {
    QFETCH(QSize, outer);
    QFETCH(QRect, desktop);
    QFETCH(QPoint, expected);
    QCOMPARE(vantile::DesktopCentre(outer, desktop), expected);
}

// Where the frame is not known before the first show (the offscreen platform draws
// frames of 2 pixels all round), the window is centred again once it is framed:
// ((800 - 304) div 2, (800 - 204) div 2).
void TestWindowFrame::centredAgainOnceFramed() {
    QWidget window;
    window.resize(300, 200);
    vantile::PlaceAtDesktopCentre(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.screen()->virtualGeometry(), QRect(0, 0, 800, 800));
    QTRY_COMPARE(window.frameGeometry(), QRect(248, 298, 304, 204));
}

namespace {
// `window` at 300 x 200, its size locked, shown.
void ShowLocked(QWidget* window) {
    window->resize(300, 200);
    vantile::ForbidDragResize(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}
}  // namespace

// What a window manager's keyboard resize or a drag that ignores the steps leaves.
void TestWindowFrame::resizedFrameGoesBack() {
    QWidget window;
    ShowLocked(&window);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(window.baseSize(), QSize(300, 200));
    QCOMPARE(window.sizeIncrement(), QSize(32767, 32767));
    window.resize(300 + 32767, 260);  // openbox's keyboard resize takes one whole step
    QTRY_COMPARE(window.size(), QSize(300, 200));
}

void TestWindowFrame::maximisedFrameGrowsAndRestores() {
    QWidget window;
    ShowLocked(&window);
    if (QTest::currentTestFailed()) return;
    window.setWindowState(Qt::WindowMaximized);
    QTRY_COMPARE(window.frameGeometry().size(), window.screen()->availableGeometry().size());
    QCOMPARE(window.sizeIncrement(), QSize(0, 0));  // a window manager that keeps to steps would not grow it
    QTest::qWait(400);  // longer than the pause before a size is put back
    QCOMPARE(window.frameGeometry().size(), window.screen()->availableGeometry().size());
    window.setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(window.size(), QSize(300, 200));
    QCOMPARE(window.sizeIncrement(), QSize(32767, 32767));
}

VANTILE_QTEST_MAIN(TestWindowFrame)
#include "tst_window_frame.moc"
