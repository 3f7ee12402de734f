// The codes pane's context menu: its standard entries, then the codes in the forms firmware needs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pipeline/stages.h"
#include "load/user_remaps.h"

class QMenu;
class QPlainTextEdit;
class QPoint;

namespace vantile {

// What the pane shows, and where it came from.
struct PaneCodes {
    std::string file_name;                 // the loaded file's full name
    std::vector<LineCode> codes;           // one per row of the mapped picture
    std::vector<UserRemaps::Remap> remaps;  // the user's re-maps that the picture has
    std::string lines_program = "vantile-lines";  // how the copied command runs it (LinesProgram)
};

// The codes as a C array named from the file, as `vantile-lines --format c` prints them.
std::string CArrayText(const PaneCodes& pane);
// The codes' hex digits, one line each, as `vantile-lines --format hex` prints them.
std::string HexText(const PaneCodes& pane);
// The command that prints CArrayText from the file.
std::string CommandLineText(const PaneCodes& pane);

// Gives `pane` its context menu. `codes` is asked when the menu opens; with no
// picture loaded (empty codes) the three entries are disabled.
void InstallPaneMenu(QPlainTextEdit* pane, std::function<PaneCodes()> codes);

// The menu that InstallPaneMenu shows at `position` (in the pane's viewport).
QMenu* MakePaneMenu(QPlainTextEdit* pane, const QPoint& position, const PaneCodes& codes);

}  // namespace vantile
