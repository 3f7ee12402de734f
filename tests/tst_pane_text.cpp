#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>

#include "app/pane_text.h"
#include "qt_test_main.h"

namespace {
// `count` numbered lines, each followed by a break; line `changed` (if any) reads "x".
QString NumberedLines(int count, QList<int> changed = {}) {
    QString text;
    for (int i = 0; i < count; ++i) text += (changed.contains(i) ? QStringLiteral("x") : QString::number(i)) + u'\n';
    return text;
}

// Every block's formats and every fragment's length and format, as comparable text.
QStringList Formats(const QPlainTextEdit& pane) {
    QStringList out;
    const auto describe = [](const QTextFormat& format) {
        QStringList properties;
        for (auto [id, value] : format.properties().asKeyValueRange())
            properties << QString::number(id) + u'=' + value.toString();
        return properties.join(u',');
    };
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
        out << QStringLiteral("block %1 | %2").arg(describe(block.blockFormat()), describe(block.charFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out << QStringLiteral("  %1 %2").arg(it.fragment().length()).arg(describe(it.fragment().charFormat()));
    }
    return out;
}
}  // namespace

class TestPaneText : public QObject {
    Q_OBJECT
private slots:
    void paneHoldsExactlyTheNewText_data();
    void paneHoldsExactlyTheNewText();
    void wholeReplacementEndsAsSetPlainText_data();
    void wholeReplacementEndsAsSetPlainText();
    void typingStillWorksAfterwards();
    void rewriteKeepsTheScrollPosition();
    void longTextIsLaidOutOnce_data();
    void longTextIsLaidOutOnce();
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
    // A selection of everything, which rewriting lines in place would shrink to part of them.
    QTest::keyClick(&pane, Qt::Key_A, Qt::ControlModifier);
    vantile::ReplacePaneText(&pane, after);
    QCOMPARE(pane.toPlainText(), after);
    QCOMPARE(pane.document()->blockCount(), int(after.count(u'\n')) + 1);
    // As after a whole replacement: nothing to undo, nothing selected, the cursor at the start.
    QVERIFY(!pane.document()->isUndoAvailable());
    QVERIFY(!pane.textCursor().hasSelection());
    QCOMPARE(pane.textCursor().position(), 0);
}

// A text of another line count is taken whole; the pane must end as setPlainText leaves
// it, formats included, also when the user typed or made the typing format bold first.
void TestPaneText::wholeReplacementEndsAsSetPlainText_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("bold");  // the typing format made bold before the replacement
    QTest::addColumn<QString>("after");
    QTest::newRow("empty to lines") << QString() << QString() << false << NumberedLines(40);
    QTest::newRow("lines to more lines") << NumberedLines(3) << QString() << false << NumberedLines(40);
    QTest::newRow("typed into, then lines") << NumberedLines(3) << "7\n8" << false << NumberedLines(40);
    QTest::newRow("lines to no line break") << NumberedLines(3) << QString() << false << QStringLiteral("12");
    QTest::newRow("first line empty") << NumberedLines(3) << QString() << false << u'\n' + NumberedLines(4);
    QTest::newRow("bold typing format") << NumberedLines(3) << "9" << true << NumberedLines(40);
}

void TestPaneText::wholeReplacementEndsAsSetPlainText() {
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(bool, bold);
    QFETCH(QString, after);
    QPlainTextEdit pane;
    QPlainTextEdit plain;  // takes its text by setPlainText
    for (QPlainTextEdit* p : {&pane, &plain}) {
        p->resize(200, 100);
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p));
        p->setPlainText(before);
        p->moveCursor(QTextCursor::End);
        for (QChar c : typed) QTest::keyClick(p, c == u'\n' ? Qt::Key_Return : Qt::Key(c.unicode()));
        if (bold) {
            QTextCharFormat format;
            format.setFontWeight(QFont::Bold);
            p->setCurrentCharFormat(format);
        }
    }
    vantile::ReplacePaneText(&pane, after);
    plain.setPlainText(after);
    QCOMPARE(pane.toPlainText(), after);
    QCOMPARE(Formats(pane), Formats(plain));
    QCOMPARE(pane.currentCharFormat(), plain.currentCharFormat());
    QVERIFY(!pane.document()->isUndoAvailable());
    QVERIFY(!pane.document()->isRedoAvailable());
    QVERIFY(pane.document()->isUndoRedoEnabled());
    QCOMPARE(pane.document()->isModified(), plain.document()->isModified());
    QVERIFY(!pane.textCursor().hasSelection());
    QCOMPARE(pane.textCursor().position(), 0);
    QCOMPARE(pane.verticalScrollBar()->value(), 0);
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

// A re-map rewrites a line far down; the lines the user was looking at stay in view.
void TestPaneText::rewriteKeepsTheScrollPosition() {
    QPlainTextEdit pane;
    pane.resize(200, 100);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    vantile::ReplacePaneText(&pane, NumberedLines(500));
    pane.moveCursor(QTextCursor::End);
    pane.verticalScrollBar()->setValue(300);
    vantile::ReplacePaneText(&pane, NumberedLines(500, {310, 499}));
    QCOMPARE(pane.toPlainText(), NumberedLines(500, {310, 499}));
    QCOMPARE(pane.verticalScrollBar()->value(), 300);
    QCOMPARE(pane.textCursor().position(), 0);
}

namespace {
// Counts the view's resizes while the pane holds more than `lines` lines: each one
// makes the pane lay them all out again.
class ResizesWithText : public QObject {
public:
    ResizesWithText(QPlainTextEdit* pane, int lines) : pane_(pane), lines_(lines) {}
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize && pane_->document()->blockCount() > lines_) ++count;
        return false;
    }

private:
    QPlainTextEdit* pane_;
    int lines_;
};
}  // namespace

// The scroll bar a long text needs comes before its lines are laid out, and the pane
// ends as a plain whole replacement leaves it, also where the text just fits or not.
void TestPaneText::longTextIsLaidOutOnce_data() {
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::newRow("empty to long") << 0 << 500;
    QTest::newRow("short to long") << 3 << 500;
    QTest::newRow("long to short") << 500 << 3;
    QTest::newRow("long to longer") << 500 << 700;
    for (int lines = 1; lines <= 12; ++lines) QTest::addRow("empty to %d", lines) << 0 << lines;
    for (int lines = 1; lines <= 12; ++lines) QTest::addRow("%d to empty", lines) << lines << 0;
}

void TestPaneText::longTextIsLaidOutOnce() {
    QFETCH(int, before);
    QFETCH(int, after);
    QPlainTextEdit pane;
    QPlainTextEdit plain;  // takes its texts by setPlainText alone
    for (QPlainTextEdit* p : {&pane, &plain}) {
        p->resize(200, 100);
        p->show();
        QVERIFY(QTest::qWaitForWindowExposed(p));
    }
    vantile::ReplacePaneText(&pane, NumberedLines(before));
    plain.setPlainText(NumberedLines(before));
    QCoreApplication::processEvents();
    ResizesWithText resizes(&pane, 20);
    pane.viewport()->installEventFilter(&resizes);
    vantile::ReplacePaneText(&pane, NumberedLines(after));
    plain.setPlainText(NumberedLines(after));
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
    QCOMPARE(resizes.count, 0);
    QCOMPARE(pane.toPlainText(), NumberedLines(after));
    QCOMPARE(pane.verticalScrollBar()->isVisible(), plain.verticalScrollBar()->isVisible());
    QCOMPARE(pane.verticalScrollBar()->maximum(), plain.verticalScrollBar()->maximum());
    QCOMPARE(pane.viewport()->size(), plain.viewport()->size());
    QCOMPARE(pane.textCursor().position(), 0);
}

VANTILE_QTEST_MAIN(TestPaneText)
#include "tst_pane_text.moc"
