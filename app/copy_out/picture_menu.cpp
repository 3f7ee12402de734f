/*
 * Gives a picture view a context menu that opens a spin preview window and saves two kinds of PNG
 * made from the picture shown. Each right-click builds a fresh menu, while a helper object owned
 * by the view lasts between openings and keeps the one preview window. Both kinds of file are
 * first encoded whole in memory, then written by the same save routine.
 */
#include "copy_out/picture_menu.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSaveFile>

#include "pipeline/failures.h"
#include "pipeline/png_encoder.h"
#include "preview/palette_image.h"
#include "preview/spin_image.h"
#include "controls/failure_display.h"
#include "controls/picture_view.h"
#include "copy_out/spin_window.h"

namespace vantile {

namespace {

std::string Encoded(const PaletteImage& image) {
    return EncodeIndexedPng(image.width, image.height, ImageColours(image.colours), image.indexes);
}

// What the menu of one view needs between its openings: the one preview window.
class PictureMenuRoutes : public QObject {
public:
    PictureMenuRoutes(PictureView* view, QWidget* main_window, std::function<QString()> file_name)
        : QObject(view), view_(view), main_window_(main_window), file_name_(std::move(file_name)) {}

    void ShowSpinPreview() {
        // Closing the window only hides it, so a later call shows the same one again. The QPointer
        // turns null if the window is destroyed, and a new one is then made.
        if (spin_window_ == nullptr) spin_window_ = new SpinWindow(view_, file_name_, main_window_);
        spin_window_->show();
        spin_window_->raise();
        spin_window_->activateWindow();
    }

    // Asks for a name beside the loaded file, then writes `file` of the picture shown
    // then; the old file stays whole when the write fails.
    void Save(const QString& caption, const QString& suffix, std::string (*file)(const Picture&)) {
        RunGuarded(main_window_, [&] {
            const QFileInfo loaded(file_name_());
            QFileDialog dialog(main_window_, caption);
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilter(QStringLiteral("Portable Network Graphics (*.png)"));
            dialog.setDefaultSuffix(QStringLiteral("png"));
            dialog.setDirectory(loaded.absolutePath());
            // completeBaseName() drops only the last extension: for "logo.v2.png" and
            // "-mapped.png" the name offered is "logo.v2-mapped.png".
            dialog.selectFile(loaded.completeBaseName() + suffix);
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
            // Read and encoded only once the dialog is accepted, so a cancel costs no encoding.
            const std::string bytes = file(view_->GetPicture());
            QSaveFile out(dialog.selectedFiles().constFirst());
            // The order matters: QSaveFile writes to a temporary file, and commit() puts that in
            // place of the chosen one. A failed open or a short write stops the chain before
            // commit(), and the temporary file is dropped with `out`.
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
                !out.commit())
                throw EWriteError(out.fileName().toStdString() + ": " + out.errorString().toStdString());
        });
    }

private:
    PictureView* view_;
    QWidget* main_window_;
    std::function<QString()> file_name_;
    QPointer<SpinWindow> spin_window_;
};

}  // namespace

std::string MappedPictureFile(const Picture& mapped) { return Encoded(MappedImage(mapped)); }

std::string SpinPreviewFile(const Picture& mapped) { return Encoded(SpinImage(mapped, kSavedSpinSize)); }

QMenu* MakePictureMenu(PictureView* view) {
    auto* routes = view->findChild<PictureMenuRoutes*>(QString(), Qt::FindDirectChildrenOnly);
    auto* menu = new QMenu(view);
    // Queued: each runs once the menu has closed, the dialogs with no popup beneath.
    QObject::connect(menu->addAction(QStringLiteral("Spin preview")), &QAction::triggered, routes,
                     [routes] { routes->ShowSpinPreview(); }, Qt::QueuedConnection);
    menu->addSeparator();
    const auto add_save = [&](const QString& caption, const QString& suffix, std::string (*file)(const Picture&)) {
        // U+2026 is the ellipsis, the usual sign that an entry asks for something more before it
        // acts.
        QAction* action = menu->addAction(caption + QChar(0x2026));
        // Set once, which is enough because the menu is built anew for each opening.
        action->setEnabled(view->HasPicture());
        // The lambda copies the caption and suffix, since it runs after these references have
        // ended. With `routes` as the receiver, the queued call does not depend on the menu, which
        // deletes itself on closing.
        QObject::connect(action, &QAction::triggered, routes,
                         [routes, caption, suffix, file] { routes->Save(caption, suffix, file); }, Qt::QueuedConnection);
    };
    add_save(QStringLiteral("Save mapped picture as PNG"), QStringLiteral("-mapped.png"), &MappedPictureFile);
    add_save(QStringLiteral("Save spin preview as PNG"), QStringLiteral("-spin.png"), &SpinPreviewFile);
    return menu;
}

void InstallPictureMenu(PictureView* view, QWidget* main_window, std::function<QString()> file_name) {
    // The view is the parent and deletes this object. Call once for a view: a second call would
    // add another object and another connection, and a right-click would then open two menus.
    new PictureMenuRoutes(view, main_window, std::move(file_name));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint& position) {
        QMenu* menu = MakePictureMenu(view);
        // Without this, each right-click would leave one more closed menu among the view's
        // children until the view itself goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view->mapToGlobal(position));
    });
}

}  // namespace vantile
