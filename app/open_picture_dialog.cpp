/*
 * Builds a file chooser with a picture preview beside its file list. Each change of the current
 * file goes to ShowFile, which reads the image and has ShowImage update the caption, the pane and
 * the button; the button opens the same image larger in a modal dialog. Execute runs the chooser
 * and remembers the accepted file and filter row for the next run. The constructor adds the
 * preview by finding Qt's own widgets by object name, so it depends on the non-native dialog.
 */
#include "open_picture_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantile {

namespace {
constexpr int kPreviewSide = 150;
constexpr int kLargerViewSide = 480;

// The picture scaled to fit a side x side square, keeping its proportions, nearest-neighbour.
QPixmap Fitted(const QImage& image, int side) {
    // A 300x100 image with side 150 becomes 150x50; a smaller image is enlarged the same way.
    const QSize size = image.size().scaled(side, side, Qt::KeepAspectRatio);
    return QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
}

// The formats the filter rows name, by extension, as the reader knows them.
QByteArray RegisteredFormat(const QString& path) {
    // Lower-cased, so PNG matches png. Any other suffix gives an empty format, and ShowFile then
    // reads nothing.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char* known : {"png", "bmp", "ico", "emf", "wmf"})
        if (suffix == QLatin1String(known)) return QByteArray(known);
    return {};
}
}  // namespace

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PicturePreview"));
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("PictureLabel"));
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("PicturePane"));
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setMinimumSize(kPreviewSide, kPreviewSide);
    preview_button_ = new QToolButton(this);
    preview_button_->setObjectName(QStringLiteral("PreviewButton"));
    preview_button_->setText(QStringLiteral("Preview"));
    preview_button_->setToolTip(QStringLiteral("Preview"));
    connect(preview_button_, &QToolButton::clicked, this, &PicturePreview::OpenLargerView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(caption_, 1);
    top->addWidget(preview_button_);
    layout->addLayout(top);
    layout->addWidget(picture_, 1);
    // With image_ still null this sets the empty state: "Picture:", "(None)" and a disabled
    // button.
    ShowImage();
}

void PicturePreview::ShowFile(const QString& path) {
    // Cleared first, so a folder, a missing file or an unknown extension shows as "(None)", not as
    // the picture before it. A failed read gives a null image and ends the same way.
    image_ = QImage();
    const QByteArray format = RegisteredFormat(path);
    if (!format.isEmpty() && QFileInfo(path).isFile()) {
        // By extension, like the chooser's formats; content sniffing would show pictures it cannot load.
        QImageReader reader(path, format);
        reader.setDecideFormatFromContent(false);
        image_ = reader.read();
    }
    ShowImage();
}

void PicturePreview::ShowImage() {
    const bool shown = !image_.isNull();
    // A 640 by 480 image is captioned " (640x480)", with the size of the file's image, not of the
    // scaled one.
    caption_->setText(shown ? QStringLiteral(" (%1x%2)").arg(image_.width()).arg(image_.height())
                            : QStringLiteral("Picture:"));
    // A QLabel holds either a pixmap or a text: setting one drops the other.
    if (shown)
        picture_->setPixmap(Fitted(image_, kPreviewSide));
    else
        picture_->setText(QStringLiteral("(None)"));
    preview_button_->setEnabled(shown);
}

void PicturePreview::OpenLargerView() {
    if (image_.isNull()) return;
    QDialog view(this);
    view.setObjectName(QStringLiteral("PreviewView"));
    view.setWindowTitle(QStringLiteral("Preview"));
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Fitted(image_, kLargerViewSide));
    auto* area = new QScrollArea(&view);
    area->setWidget(label);
    // The label grows with the area, so its centre alignment keeps the picture in the middle of a
    // larger window.
    area->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(&view);
    layout->addWidget(area);
    view.resize(kLargerViewSide + 40, kLargerViewSide + 40);
    // Blocks until the view is closed; the dialog is on the stack and takes its child widgets with
    // it.
    view.exec();
}

PictureFileDialog::PictureFileDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("OpenPictureDialog"));
    // Options before filters: changing an option rebuilds the filter combo.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of no file is accepted; opening it reports the failure.
    setFileMode(QFileDialog::AnyFile);
    setSizeGripEnabled(true);

    // QFileDialog filters by what stands in the brackets. Each label is cut at its first " (" and
    // the row's patterns are put in new brackets after it.
    QStringList rows;
    for (const PictureFilterRow& row : kPictureFilterRows)
        rows.append(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(row.label).section(QLatin1String(" ("), 0, 0),
                                                 QLatin1String(row.patterns)));
    setNameFilters(rows);
    // The rows filter by their stored patterns; the combo shows the labels as written.
    if (auto* combo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count() && i < int(kPictureFilterRows.size()); ++i)
            combo->setItemText(i, QString::fromLatin1(kPictureFilterRows[i].label));

    // The splitter is Qt's, between the side bar and the file list. Where it is not found, the
    // preview goes into a new column of the dialog's grid.
    preview_ = new PicturePreview(this);
    if (auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"))) {
        splitter->addWidget(preview_);
        splitter->setStretchFactor(splitter->indexOf(preview_), 0);
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(preview_, 1, grid->columnCount(), 1, 1);
    }
    connect(this, &QFileDialog::currentChanged, preview_, &PicturePreview::ShowFile);
}

bool PictureFileDialog::Execute() {
    if (!file_name_.isEmpty()) selectFile(file_name_);
    // The name is matched against the combo's texts, which the constructor set to the labels, so
    // the label is passed and not the filter built from it.
    selectNameFilter(QString::fromLatin1(kPictureFilterRows[filter_row_].label));
    // An empty path drops the image left from the last run.
    preview_->ShowFile(QString());
    const int result = exec();
    // Where no window manager hands the activation back, the window takes it itself.
    if (parentWidget() != nullptr) parentWidget()->window()->activateWindow();
    // On a cancel both remembered values stay as they were, so the next run starts from the last
    // accepted choice.
    if (result != QDialog::Accepted || selectedFiles().isEmpty()) return false;
    file_name_ = selectedFiles().constFirst();
    // The combo's order is that of kPictureFilterRows, so its index is the row. The bounds keep it
    // a valid subscript for the next run: -1, no current item, becomes 0.
    if (auto* combo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        filter_row_ = qBound(0, combo->currentIndex(), int(kPictureFilterRows.size()) - 1);
    return true;
}

}  // namespace vantile
