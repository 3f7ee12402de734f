// Opening without the chooser: a drop anywhere on the window, and `vantile FILE`.
#include <QDir>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>
// The platform's side of drag and drop: drags reach the window as a window system hands them over.
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include "app/colour_list_model.h"
#include "app/file_argument.h"
#include "app/form_main.h"
#include "app/list_box.h"
#include "app/open_picture_dialog.h"
#include "app/panel.h"
#include "app/picture_bridge.h"
#include "app/picture_view.h"
#include "app/speed_button.h"
#include "qt_test_main.h"
#include "window_script.h"

namespace {

enum class Where { Image1, ColourList, Lines, Swatch, MenuBar, Background };
enum class Dragged { OneFile, TwoFiles, Text, WebUrl, Folder, NotAPng };

// "B", 1 x 1 of red 0x12, green 0x34, blue 0x56, widened with white.
pngtest::Bytes PictureB() {
    return pngtest::MakePng(pngtest::RgbImage(1, 1, [](std::uint32_t, std::uint32_t) { return 0x123456u; }));
}

const QStringList kEntriesA{"0000FF - 14", "FFFFFF - 0", "000000 - 15"};
const QStringList kEntriesB{"563412 - 9", "FFFFFF - 0"};

}  // namespace

Q_DECLARE_METATYPE(Where)
Q_DECLARE_METATYPE(Dragged)

class TestOpenRoutes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void drops_data();
    void drops();
    void theChooserOffersTheDroppedFile();
    void fileArgument_data();
    void fileArgument();
    void commandLineFileOpensOnceTheWindowShows();
    void commandLineFailureShowsItsBoxOverTheWindow();

private:
    QStringList Entries() const { return windowtest::ListedEntries(form_->ColourItems); }
    QMimeData* MakeDragged(Dragged what) const;
    QPoint PointOn(Where where) const;
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
};

void TestOpenRoutes::initTestCase() {
    QVERIFY(dir_.isValid());
    QCoreApplication::setApplicationName(QStringLiteral("Lines"));
    QVERIFY(windowtest::WriteFile(Path("a.png"), windowtest::PictureA()));
    QVERIFY(windowtest::WriteFile(Path("b.png"), PictureB()));
    QVERIFY(QImage(4, 3, QImage::Format_RGB32).save(Path("c.bmp"), "BMP"));
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.png")));
}

void TestOpenRoutes::init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TestOpenRoutes::cleanup() { form_.reset(); }


QMimeData* TestOpenRoutes::MakeDragged(Dragged what) const {
    auto* data = new QMimeData;
    switch (what) {
        case Dragged::OneFile: data->setUrls({QUrl::fromLocalFile(Path("b.png"))}); break;
        case Dragged::TwoFiles: data->setUrls({QUrl::fromLocalFile(Path("b.png")), QUrl::fromLocalFile(Path("a.png"))}); break;
        case Dragged::Text: data->setText(Path("b.png")); break;
        case Dragged::WebUrl: data->setUrls({QUrl(QStringLiteral("https://example.org/b.png"))}); break;
        case Dragged::Folder: data->setUrls({QUrl::fromLocalFile(Path("folder.png"))}); break;
        case Dragged::NotAPng: data->setUrls({QUrl::fromLocalFile(Path("c.bmp"))}); break;
    }
    return data;
}

QPoint TestOpenRoutes::PointOn(Where where) const {
    const auto centre = [this](QWidget* widget) { return widget->mapTo(form_.get(), widget->rect().center()); };
    switch (where) {
        case Where::Image1: return centre(form_->Image1);
        case Where::ColourList: return centre(form_->ColourList->viewport());
        case Where::Lines: return centre(form_->Lines->viewport());
        case Where::Swatch: return centre(form_->Panel13);
        case Where::MenuBar: return form_->MainMenu1->mapTo(form_.get(), QPoint(form_->MainMenu1->width() - 20, 5));
        // Between the hidden buttons and the bottom edge: the window's own background.
        case Where::Background: return centre(form_->centralWidget()) + QPoint(0, 260);
    }
    return {};
}

void TestOpenRoutes::drops_data() {
    QTest::addColumn<Where>("where");
    QTest::addColumn<Dragged>("dragged");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");  // the failure box's text; empty: none opens

    for (const auto& [where, name] : {std::pair{Where::Image1, "picture view"}, {Where::ColourList, "list"},
                                      {Where::Lines, "pane"}, {Where::Swatch, "swatch"},
                                      {Where::MenuBar, "menu bar"}, {Where::Background, "background"}})
        QTest::addRow("file on the %s", name) << where << Dragged::OneFile << true << kEntriesB << QString();
    QTest::newRow("two files: the first") << Where::Image1 << Dragged::TwoFiles << true << kEntriesB << QString();
    QTest::newRow("text") << Where::Image1 << Dragged::Text << false << kEntriesA << QString();
    QTest::newRow("text on the pane") << Where::Lines << Dragged::Text << false << kEntriesA << QString();
    QTest::newRow("web address") << Where::ColourList << Dragged::WebUrl << false << kEntriesA << QString();
    QTest::newRow("folder") << Where::Image1 << Dragged::Folder << false << kEntriesA << QString();
    // Decoded as PNG whatever its name, like a file chosen in the chooser.
    QTest::newRow("file that is no PNG")
        << Where::Image1 << Dragged::NotAPng << true << kEntriesA
        << "The file being readed is not a valid \"Portable Network Graphics\" image because it contains an invalid "
           "header. This file may be corruped, try obtaining it again.";
}

void TestOpenRoutes::drops() {
    QFETCH(Where, where);
    QFETCH(Dragged, dragged);
    QFETCH(bool, accepted);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);

    form_->OpenFile(Path("a.png"));
    const QRect white = form_->ColourList->visualRect(form_->ColourItems->index(1));
    QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {}, white.center());
    const QString pane = form_->Lines->toPlainText();

    windowtest::BoxWatch boxes;
    std::unique_ptr<QMimeData> data(MakeDragged(dragged));
    const QPoint point = PointOn(where);
    QWindow* window = form_->windowHandle();
    const QPlatformDragQtResponse move =
        QWindowSystemInterface::handleDrag(window, data.get(), point, Qt::CopyAction | Qt::MoveAction, Qt::LeftButton, {});
    // Refused, the platform shows the "no drop" cursor.
    QCOMPARE(move.isAccepted(), accepted);
    if (accepted) QCOMPARE(move.acceptedAction(), Qt::CopyAction);
    const QPlatformDropQtResponse drop =
        QWindowSystemInterface::handleDrop(window, data.get(), point, Qt::CopyAction | Qt::MoveAction, Qt::LeftButton, {});
    QCOMPARE(drop.isAccepted(), accepted);

    if (!message.isEmpty()) QTRY_COMPARE(boxes.Texts().size(), 1);
    QTest::qWait(50);
    QCOMPARE(boxes.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(Entries(), entries);
    // As after a Load: a loaded or failed drop leaves nothing selected; a refused one changes nothing.
    QCOMPARE(form_->ColourList->ItemIndex(), accepted ? -1 : 1);
    QCOMPARE(form_->Panel2->Color(), QColor(Qt::white));
    QCOMPARE(form_->Panel19->Caption(), QStringLiteral("0"));
    if (entries == kEntriesA) QCOMPARE(form_->Lines->toPlainText(), pane);
    if (entries == kEntriesB) QCOMPARE(form_->LoadedFile(), Path("b.png"));
}

void TestOpenRoutes::theChooserOffersTheDroppedFile() {
    form_->OpenFile(Path("a.png"));
    std::unique_ptr<QMimeData> data(MakeDragged(Dragged::OneFile));
    const QPoint point = PointOn(Where::Image1);
    QWindowSystemInterface::handleDrag(form_->windowHandle(), data.get(), point, Qt::CopyAction, Qt::LeftButton, {});
    QWindowSystemInterface::handleDrop(form_->windowHandle(), data.get(), point, Qt::CopyAction, Qt::LeftButton, {});
    QTRY_COMPARE(Entries(), kEntriesB);

    QStringList offered;
    windowtest::ModalScript script({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        QTRY_COMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("b.png"));
        offered = dialog->selectedFiles();
        QTest::keyClick(modal, Qt::Key_Escape);
    }});
    QTest::mouseClick(form_->PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(script.Remaining(), 0);
    QCOMPARE(offered, QStringList{Path("b.png")});
}

void TestOpenRoutes::fileArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("one") << QStringList{"a.png"} << "a.png";
    QTest::newRow("the first of two") << QStringList{"a.png", "b.png"} << "a.png";
    QTest::newRow("after an option") << QStringList{"--unknown", "a.png"} << "a.png";
    QTest::newRow("after --, a name like an option") << QStringList{"--", "-a.png"} << "-a.png";
    QTest::newRow("options only") << QStringList{"--unknown"} << QString();
}

void TestOpenRoutes::fileArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QCOMPARE(vantile::FileArgument(arguments), file);
}

void TestOpenRoutes::commandLineFileOpensOnceTheWindowShows() {
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    vantile::OpenFileArgument(form_.get(), {QStringLiteral("a.png")});
    QDir::setCurrent(before);
    QCOMPARE(form_->ColourItems->rowCount(), 0);
    QTRY_COMPARE(Entries(), kEntriesA);
    // By its full name, as the chooser gives it: the watch and the copied command need it.
    QCOMPARE(form_->LoadedFile(), Path("a.png"));
    QCOMPARE(form_->OpenPictureDialog->FileName(), Path("a.png"));
}

void TestOpenRoutes::commandLineFailureShowsItsBoxOverTheWindow() {
    QString text;
    QWidget* parent = nullptr;
    windowtest::ModalScript script({[&](QWidget* modal) {
        parent = modal->parentWidget();
        windowtest::ReadBox(&text)(modal);
    }});
    vantile::OpenFileArgument(form_.get(), {Path("none.png")});
    QTRY_COMPARE(script.Remaining(), 0);
    QCOMPARE(text, "Cannot open file " + Path("none.png") + ".");
    QCOMPARE(parent, form_.get());
    QVERIFY(form_->isVisible());
    QCOMPARE(form_->ColourItems->rowCount(), 0);
}

VANTILE_QTEST_MAIN(TestOpenRoutes)
#include "tst_open_routes.moc"
