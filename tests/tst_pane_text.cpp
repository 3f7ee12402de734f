#include <QPlainTextEdit>

#include "pane_text.h"
#include "qt_test_main.h"

namespace {
// `count` numbered lines, each followed by a break; line `changed` (if any) reads "x".
QString NumberedLines(int count, QList<int> changed = {}) {
    QString text;
    for (int i = 0; i < count; ++i) text += (changed.contains(i) ? QStringLiteral("x") : QString::number(i)) + u'\n';
    return text;
}
}  // namespace

class TestPaneText : public QObject {
    Q_OBJECT
private slots:
    void paneHoldsExactlyTheNewText_data();
    void paneHoldsExactlyTheNewText();
    void typingStillWorksAfterwards();
};

// The pane rewrites only changed lines when it can; the result must equal a whole replacement.
void TestPaneText::paneHoldsExactlyTheNewText_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");  // typed at the pane's start after `before` was set
    QTest::addColumn<QString>("after");
    QTest::newRow("empty to lines") << QString() << QString() << NumberedLines(3);
    QTest::newRow("lines to empty") << NumberedLines(3) << QString() << QString();
    QTest::newRow("same text") << NumberedLines(5) << QString() << NumberedLines(5);
    QTest::newRow("first line changed") << NumberedLines(5) << QString() << NumberedLines(5, {0});
    QTest::newRow("last line changed") << NumberedLines(5) << QString() << NumberedLines(5, {4});
    QTest::newRow("scattered lines changed") << NumberedLines(200) << QString() << NumberedLines(200, {1, 77, 199});
    QList<int> every_other;  // 66 lines, past the in-place limit of 64
    for (int i = 0; i < 132; i += 2) every_other.append(i);
    QTest::newRow("more lines changed than rewritten in place")
        << NumberedLines(300) << QString() << NumberedLines(300, every_other);
    QTest::newRow("one line more") << NumberedLines(5) << QString() << NumberedLines(6);
    QTest::newRow("one line fewer") << NumberedLines(6) << QString() << NumberedLines(5);
    QTest::newRow("user typed into a line") << NumberedLines(5) << "12" << NumberedLines(5);
    QTest::newRow("user typed a line break") << NumberedLines(5) << "\n" << NumberedLines(5);
}

void TestPaneText::paneHoldsExactlyTheNewText() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QPlainTextEdit pane;
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    vantile::ReplacePaneText(&pane, before);
    pane.moveCursor(QTextCursor::Start);
    for (QChar c : typed) QTest::keyClick(&pane, c == u'\n' ? Qt::Key_Return : Qt::Key(c.unicode()));
    vantile::ReplacePaneText(&pane, after);
    QCOMPARE(pane.toPlainText(), after);
    QCOMPARE(pane.document()->blockCount(), int(after.count(u'\n')) + 1);
    QVERIFY(!pane.document()->isUndoAvailable());  // as after a whole replacement
}

void TestPaneText::typingStillWorksAfterwards() {
    QPlainTextEdit pane;
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    vantile::ReplacePaneText(&pane, NumberedLines(3));
    vantile::ReplacePaneText(&pane, NumberedLines(3, {1}));
    pane.moveCursor(QTextCursor::End);
    QTest::keyClicks(&pane, QStringLiteral("42"));
    QCOMPARE(pane.toPlainText(), NumberedLines(3, {1}) + QStringLiteral("42"));
    QVERIFY(pane.document()->isUndoAvailable());
    pane.undo();
    QCOMPARE(pane.toPlainText(), NumberedLines(3, {1}));
}

VANTILE_QTEST_MAIN(TestPaneText)
#include "tst_pane_text.moc"
