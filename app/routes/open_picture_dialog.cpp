#include "routes/open_picture_dialog.h"

#include <cmath>

#include <QAbstractFileIconProvider>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCompleter>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeDatabase>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace vantile {

namespace {
constexpr int kPreviewSide = 150;
constexpr int kLargerViewSide = 480;

// The picture scaled to fit a side x side square, keeping its proportions, nearest-neighbour.
QPixmap Fitted(const QImage& image, int side) {
    const QSize size = image.size().scaled(side, side, Qt::KeepAspectRatio);
    return QPixmap::fromImage(image.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation));
}

// The formats the filter rows name, by extension, as the reader knows them.
QByteArray RegisteredFormat(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char* known : {"png", "bmp", "ico", "emf", "wmf"})
        if (suffix == QLatin1String(known)) return QByteArray(known);
    return {};
}
// Texts of the file list's columns 1 to 3 (size, type, date) as wide as a picture folder shows them.
QStringList ColumnSamples(int column, const QAbstractFileIconProvider* icons) {
    const QLocale locale = QLocale::system();
    switch (column) {
        case 1: {
            QStringList sizes;
            for (qint64 bytes : {qint64(1023), qint64(1048575), qint64(1073741823)})
                sizes.append(locale.formattedDataSize(bytes));
            return sizes;
        }
        case 2: {
            QStringList types;
            if (icons != nullptr) types.append(icons->type(QFileInfo(QDir::tempPath())));
            const QMimeDatabase mime;
            for (const PictureFilterRow& row : kPictureFilterRows)
                for (const QString& pattern : QString::fromLatin1(row.patterns).split(u' '))
                    types.append(mime.mimeTypeForFile(pattern, QMimeDatabase::MatchExtension).comment());
            return types;
        }
        case 3:
            return {locale.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat)};
        default:
            return {};
    }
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
    ShowImage();
}

void PicturePreview::ShowFile(const QString& path) {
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
    caption_->setText(shown ? QStringLiteral(" (%1x%2)").arg(image_.width()).arg(image_.height())
                            : QStringLiteral("Picture:"));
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
    area->setWidgetResizable(true);
    auto* layout = new QVBoxLayout(&view);
    layout->addWidget(area);
    view.resize(kLargerViewSide + 40, kLargerViewSide + 40);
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

    QStringList rows;
    for (const PictureFilterRow& row : kPictureFilterRows)
        rows.append(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(row.label).section(QLatin1String(" ("), 0, 0),
                                                 QLatin1String(row.patterns)));
    setNameFilters(rows);
    // The rows filter by their stored patterns; the combo shows the labels as written.
    if (auto* combo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count() && i < int(kPictureFilterRows.size()); ++i)
            combo->setItemText(i, QString::fromLatin1(kPictureFilterRows[i].label));

    preview_ = new PicturePreview(this);
    if (auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"))) {
        splitter->addWidget(preview_);
        splitter->setStretchFactor(splitter->indexOf(preview_), 0);
    } else if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(preview_, 1, grid->columnCount(), 1, 1);
    }
    connect(this, &QFileDialog::currentChanged, preview_, &PicturePreview::ShowFile);
    // A typed name highlights its file without making it current or bringing it into
    // view; the preview goes with the highlight all the same, and with none shows none.
    if (auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView")))
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, preview_, [this, list] {
            const QModelIndexList rows = list->selectionModel()->selectedRows();
            ScrollToHighlight();
            preview_->ShowFile(rows.isEmpty() ? QString() : rows.constFirst().data(QFileSystemModel::FilePathRole).toString());
        });
    // A folder is read and sorted in the background, which moves the highlighted row.
    if (auto* files = findChild<QFileSystemModel*>())
        connect(files, &QAbstractItemModel::layoutChanged, this, &PictureFileDialog::ScrollToHighlight);
}

void PictureFileDialog::ScrollToHighlight() {
    auto* list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
    auto* tree = findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    if (list == nullptr || tree == nullptr) return;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty()) return;
    list->scrollTo(rows.constFirst());
    tree->scrollTo(rows.constFirst());
}

void PictureFileDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    // Once, on the first showing, when the file list has its place; later the user's widths stay.
    if (!columns_fitted_) FitColumns();
    columns_fitted_ = true;
    // The remembered file was highlighted while the views were hidden, with no room to scroll in.
    ScrollToHighlight();
}

void PictureFileDialog::FitColumns() {
    auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (tree == nullptr || !tree->isVisible()) return;
    QHeaderView* header = tree->header();
    const QFontMetricsF metrics(tree->font());
    // The item delegate's text margin on each side.
    const int margin = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
    for (int column = 1; column < header->count(); ++column) {
        int width = qMax(header->sectionSize(column), header->sectionSizeHint(column));
        for (const QString& text : ColumnSamples(column, iconProvider()))
            width = qMax(width, int(std::ceil(metrics.horizontalAdvance(text))) + margin);
        header->resizeSection(column, width);
    }
    // Room for a scroll bar too, which a full folder brings.
    const int bar = tree->verticalScrollBar()->isVisible()
                        ? 0
                        : tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    int missing = header->length() + bar - tree->viewport()->width();
    const int wider = qBound(0, missing, screen()->availableGeometry().width() - frameGeometry().width());
    if (wider > 0) {
        // Placed over its window before this: it grows by both sides, and stays on the screen.
        const QRect screen_area = screen()->availableGeometry();
        QRect area = geometry().adjusted(-wider / 2, 0, wider - wider / 2, 0);
        area.moveLeft(qBound(screen_area.left(), area.left(), screen_area.right() + 1 - area.width()));
        setGeometry(area);
    }
    missing -= wider;
    // On a narrow screen the names give up what is left, down to about 20 characters.
    const int icon = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    const int fewest = icon + margin + int(std::ceil(metrics.horizontalAdvance(QString(20, u'x'))));
    if (missing > 0) header->resizeSection(0, qMax(fewest, header->sectionSize(0) - missing));
}

bool PictureFileDialog::Execute() {
    // The list highlights a name only when the name box changes: emptied first, a
    // box that held this name already highlights it too.
    if (!file_name_.isEmpty()) {
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->clear();
        selectFile(file_name_);
    }
    selectNameFilter(QString::fromLatin1(kPictureFilterRows[filter_row_].label));
    // The remembered file comes up highlighted, with no change of highlight to say so.
    preview_->ShowFile(file_name_);
    const int result = exec();
    // Enter in the name box accepts the chooser while the box's completion list is
    // open; left up, that popup would swallow the user's next click.
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        if (QCompleter* completer = edit->completer()) completer->popup()->hide();
    // Where no window manager hands the activation back, the window takes it itself.
    if (parentWidget() != nullptr) parentWidget()->window()->activateWindow();
    if (result != QDialog::Accepted || selectedFiles().isEmpty()) return false;
    file_name_ = selectedFiles().constFirst();
    if (auto* combo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        filter_row_ = qBound(0, combo->currentIndex(), int(kPictureFilterRows.size()) - 1);
    return true;
}

namespace {
// Runs `then` once, as `window` first becomes active: once the focus has come to it
// and the repaint that shows the focus is done, before any input reaches it (made
// while a key or click was under way, the chooser left the menu bar deaf to Alt+F
// and completed a typed path slowly). Without a focus widget, from the event loop.
class AfterFirstActivation : public QObject {
public:
    AfterFirstActivation(QWidget* window, std::function<void()> then)
        : QObject(window), window_(window), then_(std::move(then)) {
        window->installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (activated_ && now != nullptr && now->window() == window_) Run();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::WindowActivate && !activated_) {
            activated_ = true;
            QTimer::singleShot(0, this, [this] { Run(); });
        }
        return false;
    }

private:
    void Run() {
        if (done_) return;
        done_ = true;
        window_->removeEventFilter(this);
        disconnect(qApp, nullptr, this, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        then_();
        deleteLater();
    }

    QWidget* window_;
    std::function<void()> then_;
    bool activated_ = false;
    bool done_ = false;
};
}  // namespace

void PictureChooser::MakeOnceActive(QWidget* window, std::function<void(PictureFileDialog*)> made) {
    window_ = window;
    made_ = std::move(made);
    new AfterFirstActivation(window, [this] { Get(); });
}

PictureFileDialog* PictureChooser::Get() {
    if (dialog_ == nullptr) {
        dialog_ = new PictureFileDialog(window_);
        // What the dialog posted to itself and its parts while it was made: shown
        // before they arrive, its name box completed a typed path only once every
        // folder on the way had been read in full.
        QCoreApplication::sendPostedEvents(dialog_);
        for (QObject* part : dialog_->findChildren<QObject*>()) QCoreApplication::sendPostedEvents(part);
        dialog_->SetFileName(file_name_);
        if (made_) made_(dialog_);
    }
    return dialog_;
}

void PictureChooser::SetFileName(const QString& file_name) {
    file_name_ = file_name;
    if (dialog_ != nullptr) dialog_->SetFileName(file_name);
}

}  // namespace vantile
