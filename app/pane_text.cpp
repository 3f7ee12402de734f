#include "pane_text.h"

#include <QPlainTextEdit>

namespace vantile {

void ReplacePaneText(QPlainTextEdit* pane, const QString& text) { pane->setPlainText(text); }

}  // namespace vantile
