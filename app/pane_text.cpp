#include "pane_text.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringView>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace vantile {

namespace {
// Rewriting more lines than this share in place costs more than one whole replacement.
constexpr qsizetype kMostLinesRewritten = 64;

// Wider than any code, in any font: wrapped, it fills whole lines of the view.
constexpr int kWideLineLength = 64;

// The pane's layout keeps the number of the widest line it has laid out, and when that
// line is rewritten narrower it measures every line again, giving each a layout of its
// own: 20 ms and 20 MiB for 65535 codes at the re-map that rewrites it. So the number
// is moved past the last line, where no rewrite reaches it, and the widest width is that
// of a line filling the view, which no code exceeds.
void ParkWidestLine(QPlainTextEdit* pane) {
    QTextDocument* document = pane->document();
    const bool modified = document->isModified();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    const int end = cursor.position();
    // A line after the last: laid out, it is the widest and takes the number.
    cursor.insertText(u'\n' + QString(kWideLineLength, u'0'));
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    // Its break goes first: one line fewer, the number stays past the end. Then its
    // text, from a line that has not the number: nothing else is measured.
    cursor.setPosition(end);
    cursor.setPosition(end + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    document->setUndoRedoEnabled(true);
    document->setModified(modified);
}

// setPlainText without its last pass. The pane puts the text in with the format an
// empty document starts with, then gives every line the format it would type with:
// a walk over all 65535 lines of a large picture's codes, a tenth of the load, that
// changes nothing when the two are the same, as they are in a pane that only ever
// held plain text. Ends as setPlainText does: nothing to undo, unmodified, the cursor
// at the start.
void TakeText(QPlainTextEdit* pane, const QString& text) {
    QTextCharFormat typing = pane->textCursor().charFormat();
    typing.clearProperty(QTextFormat::ObjectIndex);
    if (text.isEmpty() || typing != QTextCharFormat()) {
        pane->setPlainText(text);
        return;
    }
    QTextDocument* document = pane->document();
    document->setPlainText(text);
    document->setModified(false);
    pane->setTextCursor(QTextCursor(document));
}

// Takes `text` whole. A long text needs the scroll bar, which narrows the view: shown
// after the text (in a later pass, as the view shows it), it makes the pane lay out
// every line a second time. So it is shown first, while the old text is short.
void TakeWhole(QPlainTextEdit* pane, const QString& text, qsizetype lines) {
    // The layout forgets its widest width only when a replacement leaves fewer lines:
    // a pane of one line is given a second one first, which the replacement takes away.
    if (pane->document()->blockCount() == 1) QTextCursor(pane->document()).insertText(QStringLiteral("\n"));
    QScrollBar* bar = pane->verticalScrollBar();
    const qsizetype fit = pane->viewport()->height() / qMax(1, pane->fontMetrics().lineSpacing());
    if (lines > fit && pane->isVisible() && !bar->isVisible() &&
        pane->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        bar->setRange(0, 1);
        // Lays the scroll bars out now; the new text then sets the range it needs.
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    TakeText(pane, text);
    ParkWidestLine(pane);
}

// The lines of `text`, its last line break ending the last line (a last empty block follows it).
QList<QStringView> LinesOf(const QString& text) { return QStringView(text).split(u'\n'); }
}  // namespace

void ReplacePaneText(QPlainTextEdit* pane, const QString& text) {
    QTextDocument* document = pane->document();
    // A text of another line count is taken whole; counting its lines costs less than
    // splitting them (a load's new picture rarely has the old one's height).
    const qsizetype line_count = text.count(u'\n') + 1;
    if (document->blockCount() != line_count) {
        TakeWhole(pane, text, line_count);
        return;
    }
    const QList<QStringView> lines = LinesOf(text);
    // Taking 65535 lines anew costs the pane 2 microseconds a line; a re-map changes
    // few of them, so only those are rewritten. The text comes out the same either way.
    QList<int> changed;
    {
        // One pass over the raw text, blocks apart by the paragraph separator.
        const QString old_text = document->toRawText();
        qsizetype start = 0;
        for (int row = 0; row < lines.size() && changed.size() <= kMostLinesRewritten; ++row) {
            qsizetype end = old_text.indexOf(QChar::ParagraphSeparator, start);
            if (end < 0) end = old_text.size();
            if (QStringView(old_text).sliced(start, end - start) != lines.at(row)) changed.append(row);
            start = end + 1;
        }
    }
    if (changed.size() > kMostLinesRewritten) {
        TakeWhole(pane, text, line_count);
        return;
    }
    if (!changed.isEmpty()) {
        // Like a whole replacement, this leaves nothing to undo.
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        for (int row : changed) {
            cursor.setPosition(document->findBlockByNumber(row).position());
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(lines.at(row).toString());
        }
        cursor.endEditBlock();
        document->setUndoRedoEnabled(true);
    }
    // The user's selection would survive the rewrite cut down to some lines; a whole
    // replacement leaves none and the cursor at the start. The view stays where it was.
    QScrollBar* bar = pane->verticalScrollBar();
    const int scrolled = bar->value();
    pane->setTextCursor(QTextCursor(document));
    bar->setValue(scrolled);
}

}  // namespace vantile
