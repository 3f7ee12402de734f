// Replacing the whole text of the codes pane at once.
#pragma once

class QPlainTextEdit;
class QString;

namespace vantile {

// `pane` holds exactly `text` afterwards; the user can still type into it.
void ReplacePaneText(QPlainTextEdit* pane, const QString& text);

}  // namespace vantile
