// The picture file chooser: a Qt file dialog with the picture filter rows and a preview pane.
#pragma once

#include <array>
#include <functional>
#include <string>

#include <QFileDialog>

class QLabel;
class QToolButton;

namespace vantile {

// One row of the chooser's filter list: the label shown and its patterns.
struct PictureFilterRow {
    const char* label;
    const char* patterns;  // space-separated, the only separator Qt's filters split on
};

// All formats first, then the most recently registered format first.
inline constexpr std::array<PictureFilterRow, 6> kPictureFilterRows{{
    {"All (*.png;*.bmp;*.ico;*.emf;*.wmf)", "*.png *.bmp *.ico *.emf *.wmf"},
    {"Portable Network Graphics (*.png)", "*.png"},
    {"Bitmaps (*.bmp)", "*.bmp"},
    {"Icons (*.ico)", "*.ico"},
    {"Enhanced Metafiles (*.emf)", "*.emf"},
    {"Metafiles (*.wmf)", "*.wmf"},
}};

// Shows the highlighted file's picture beside the file list; it never touches the load.
class PicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);

    // Shows the picture of `path`, or "(None)" when it has none that can be read.
    void ShowFile(const QString& path);
    // The picture shown; null when none.
    const QImage& Image() const { return image_; }

private:
    void ShowImage();
    void OpenLargerView();

    QImage image_;
    QLabel* caption_;  // " (WxH)" or "Picture:"
    QLabel* picture_;  // the picture fitted, or "(None)"
    QToolButton* preview_button_;
};

// Non-native and resizable; accepts a typed name of no file, which then fails
// when it is opened. Remembers the last chosen name and filter row.
class PictureFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit PictureFileDialog(QWidget* parent = nullptr);

    // Runs modally; true when the user chose a file, false when cancelled.
    bool Execute();
    // The full name of the last file chosen, as the dialog gave it.
    const QString& FileName() const { return file_name_; }
    // A file opened by another route becomes the name the chooser offers next.
    void SetFileName(const QString& file_name) { file_name_ = file_name; }
    // The filter row (0-based) of the last choice.
    int FilterRow() const { return filter_row_; }
    PicturePreview* Preview() const { return preview_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Widens the size, type and date columns to their texts and the chooser to all columns.
    void FitColumns();
    // Brings the first highlighted file into view in the list and the detail view.
    void ScrollToHighlight();

    PicturePreview* preview_;
    bool columns_fitted_ = false;
    QString file_name_;
    int filter_row_ = 0;
};

// A window's chooser, made as the window first takes the focus, once it is painted,
// or at its first use if that comes sooner: a file dialog and its file list are a good
// part of the window's start, which need not wait for them. Until then this keeps the
// name the chooser is to offer.
class PictureChooser {
public:
    // The chooser is to be a child of `window`; `made` runs once it exists.
    void MakeOnceActive(QWidget* window, std::function<void(PictureFileDialog*)> made);
    // The chooser, made now if it is not yet.
    PictureFileDialog* Get();
    PictureFileDialog* operator->() { return Get(); }
    // Whether it has been made.
    bool Made() const { return dialog_ != nullptr; }
    // PictureFileDialog::SetFileName, without making the chooser.
    void SetFileName(const QString& file_name);

private:
    QWidget* window_ = nullptr;
    std::function<void(PictureFileDialog*)> made_;
    PictureFileDialog* dialog_ = nullptr;  // owned by window_
    QString file_name_;
};

}  // namespace vantile
