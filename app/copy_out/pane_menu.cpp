/*
 * Builds the context menu of a text pane: the editor's own entries, then three that put the codes
 * on the clipboard as text. A right-click asks the callback for the current codes, and the three
 * entries share one copy of them. The text itself is made only when an entry is triggered.
 */
#include "copy_out/pane_menu.h"

#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>

#include "pipeline/line_text.h"
#include "copy_out/shell_command.h"

namespace vantile {

std::string CArrayText(const PaneCodes& pane) { return LinesCArray(pane.codes, CIdentifier(pane.file_name)); }

std::string HexText(const PaneCodes& pane) { return LinesHex(pane.codes); }

std::string CommandLineText(const PaneCodes& pane) {
    return ReproducingCommand(pane.file_name, pane.remaps, pane.lines_program);
}

QMenu* MakePaneMenu(QPlainTextEdit* pane, const QPoint& position, const PaneCodes& codes) {
    QMenu* menu = pane->createStandardContextMenu(position);
    menu->addSeparator();
    // The entries run after this function has returned, when the caller's `codes` may be gone, so
    // the lambdas own a copy. The last of them to be destroyed frees it.
    const auto shared = std::make_shared<const PaneCodes>(codes);
    const auto add = [&](const QString& caption, std::string (*text)(const PaneCodes&)) {
        QAction* action = menu->addAction(caption);
        action->setEnabled(!codes.codes.empty());
        QObject::connect(action, &QAction::triggered, menu, [shared, text] {
            QGuiApplication::clipboard()->setText(QString::fromStdString(text(*shared)));
        });
    };
    add(QStringLiteral("Copy as C array"), &CArrayText);
    add(QStringLiteral("Copy as hex"), &HexText);
    add(QStringLiteral("Copy command line"), &CommandLineText);
    return menu;
}

void InstallPaneMenu(QPlainTextEdit* pane, std::function<PaneCodes()> codes) {
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(pane, &QWidget::customContextMenuRequested, pane, [pane, codes](const QPoint& position) {
        // A scroll area gives the position in its viewport.
        QMenu* menu = MakePaneMenu(pane, position, codes());
        // popup() returns while the menu is still open, so the menu has to delete itself.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(pane->viewport()->mapToGlobal(position));
    });
}

}  // namespace vantile
