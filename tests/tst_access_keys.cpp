/*
 * Checks vantile::WithAccessKeys on whole lists of captions, since a letter used by one entry is
 * closed to those after it. Qt Test calls keys_data first, then keys once for each row.
 */
#include "app/controls/access_keys.h"
#include "qt_test_main.h"

class TestAccessKeys : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
};

void TestAccessKeys::keys_data() {
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("menu bar") << QStringList{"File"} << QStringList{"&File"};
    QTest::newRow("file menu") << QStringList{"Load PNG", "-", "Exit"} << QStringList{"&Load PNG", "-", "&Exit"};
    // Load has taken l, and case makes no difference, so list falls back to its second letter.
    QTest::newRow("taken letter, any case") << QStringList{"Load", "list"} << QStringList{"&Load", "l&ist"};
    QTest::newRow("digits count") << QStringList{"1st", "12"} << QStringList{"&1st", "1&2"};
    QTest::newRow("spaces and signs skipped") << QStringList{"- x", "(x y)"} << QStringList{"- &x", "(x &y)"};
    QTest::newRow("no free character") << QStringList{"A", "a"} << QStringList{"&A", "a"};
    QTest::newRow("letters beyond A-Z are skipped") << QStringList{"\u00dcber"} << QStringList{"\u00dc&ber"};
    // Qt reads a single & as the mark of the key and && as a plain ampersand, so the written one
    // is doubled.
    QTest::newRow("an ampersand shows as written") << QStringList{"R&D"} << QStringList{"&R&&D"};
    QTest::newRow("empty entries take nothing") << QStringList{"", "Edit"} << QStringList{"", "&Edit"};
}

void TestAccessKeys::keys() {
    QFETCH(QStringList, captions);
    QFETCH(QStringList, expected);
    QCOMPARE(vantile::WithAccessKeys(captions), expected);
}

VANTILE_QTEST_MAIN(TestAccessKeys)
#include "tst_access_keys.moc"
