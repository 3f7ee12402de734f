#include "pane_text.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vantile {

namespace {
// Rewriting more lines than this share in place costs more than one whole replacement.
constexpr qsizetype kMostLinesRewritten = 64;

// The lines of `text`, its last line break ending the last line (a last empty block follows it).
QList<QStringView> LinesOf(const QString& text) { return QStringView(text).split(u'\n'); }
}  // namespace

void ReplacePaneText(QPlainTextEdit* pane, const QString& text) {
    QTextDocument* document = pane->document();
    const QList<QStringView> lines = LinesOf(text);
    // Taking 65535 lines anew costs the pane 2 microseconds a line; a re-map changes
    // few of them, so only those are rewritten. The text comes out the same either way.
    QList<int> changed;
    if (document->blockCount() == lines.size()) {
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
    if (document->blockCount() != lines.size() || changed.size() > kMostLinesRewritten) {
        pane->setPlainText(text);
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
