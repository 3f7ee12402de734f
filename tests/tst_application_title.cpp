/*
 * Checks how vantile::ApplicationTitle makes a title from a program's path: the folder goes first,
 * then everything from the first full stop, and what is left keeps its first character and has the
 * rest in lower case.
 */
#include "app/application_title.h"
#include "qt_test_main.h"

class TestApplicationTitle : public QObject {
    Q_OBJECT
private slots:
    void title_data();
    void title();
};

void TestApplicationTitle::title_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper case") << "LINES.EXE" << "Lines";
    QTest::newRow("cut at the first full stop") << "led.strip.exe" << "led";
    QTest::newRow("windows folder") << "C:\\Tools\\led.strip.exe" << "led";
    QTest::newRow("linux folder") << "/usr/bin/vantile" << "vantile";
    // Cutting at the full stop before the folder is gone would leave x, from the folder's name.
    QTest::newRow("linux folder, dotted") << "/opt/x.y/LINES.EXE" << "Lines";
    QTest::newRow("first character keeps its case") << "/a/VanTile" << "Vantile";
    QTest::newRow("both separators") << "C:\\a/b\\Tool.bin" << "Tool";
    QTest::newRow("nothing before the dot") << "/a/.hidden" << "";
}

void TestApplicationTitle::title() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(vantile::ApplicationTitle(path), expected);
}

VANTILE_QTEST_MAIN(TestApplicationTitle)
#include "tst_application_title.moc"
