// Opening without the chooser: a drop anywhere on the window, and `vantile FILE`.
#include <vector>

#include <stdio.h>
#include <unistd.h>

#include <QClipboard>
#include <QDir>
#include <QProcess>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
// The platform's side of drag and drop: drags reach the window as a window system hands them over.
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include "app/colour_list_model.h"
#include "app/command_line.h"
#include "app/controls/list_box.h"
#include "app/controls/panel.h"
#include "app/controls/picture_bridge.h"
#include "app/controls/picture_view.h"
#include "app/controls/speed_button.h"
#include "app/file_argument.h"
#include "app/form_main.h"
#include "app/load/early_picture.h"
#include "app/load/new_picture.h"
#include "app/routes/open_picture_dialog.h"
#include "qt_test_main.h"
#include "tests/support/window_fixture.h"
#include "window_script.h"

namespace {

enum class Where { Image1, ColourList, Lines, Swatch, MenuBar, Background };
enum class Dragged { OneFile, TwoFiles, Text, WebUrl, Folder, NotAPng };

// What the colour list shows for a.png and for b.png. The two differ, so the entries alone tell
// which picture is loaded.
const QStringList kEntriesA{"0000FF - 14", "FFFFFF - 0", "000000 - 15"};
const QStringList kEntriesB{"563412 - 9", "FFFFFF - 0"};

}  // namespace

// Needed for the enums to serve as test data columns; the macro has to stand outside every
// namespace.
Q_DECLARE_METATYPE(Where)
Q_DECLARE_METATYPE(Dragged)

class TestOpenRoutes : public QObject, windowtest::WindowFixture {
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
    void usageErrorsOpenNoWindow_data();
    void usageErrorsOpenNoWindow();
    void nameThatIsNotUtf8OpensByEveryRoute_data();
    void nameThatIsNotUtf8OpensByEveryRoute();
    void failureNamesTheFileAsQtShowsIt();
    void commandLineFileOpensOnceTheWindowShows();
    void commandLineFailureShowsItsBoxOverTheWindow();
    void fileReadWhileTheWindowIsMade_data();
    void fileReadWhileTheWindowIsMade();

private:
    QStringList Entries() const { return windowtest::ListedEntries(form_->ColourItems); }
    QMimeData* MakeDragged(Dragged what) const;
    QPoint PointOn(Where where) const;
};

void TestOpenRoutes::initTestCase() {
    StartCase();
    WritePictures();
    // The name ends like a picture's, so a refusal of this drop must come from its being a folder.
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.png")));
}

void TestOpenRoutes::init() {
    OpenWindow();
}

void TestOpenRoutes::cleanup() { CloseWindow(); }


// The caller owns the result; both tests that call this hold it in a unique_ptr that outlives the
// drag and the drop.
QMimeData* TestOpenRoutes::MakeDragged(Dragged what) const {
    auto* data = new QMimeData;
    switch (what) {
        case Dragged::OneFile: data->setUrls({QUrl::fromLocalFile(Path("b.png"))}); break;
        // b.png stands first and a.png is already open, so taking the wrong one would leave the
        // old entries.
        case Dragged::TwoFiles: data->setUrls({QUrl::fromLocalFile(Path("b.png")), QUrl::fromLocalFile(Path("a.png"))}); break;
        case Dragged::Text: data->setText(Path("b.png")); break;
        case Dragged::WebUrl: data->setUrls({QUrl(QStringLiteral("https://example.org/b.png"))}); break;
        case Dragged::Folder: data->setUrls({QUrl::fromLocalFile(Path("folder.png"))}); break;
        case Dragged::NotAPng: data->setUrls({QUrl::fromLocalFile(Path("c.bmp"))}); break;
    }
    return data;
}

// Drags are handed over in window coordinates, so the widgets' centres are mapped to the form. For
// the scrolling widgets it is the viewport that lies under the pointer.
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

// Each row starts from a.png with its white entry selected, drags and drops over one spot, and
// then looks at the answer to the platform, the boxes, the list, the panels and the pane. The drop
// is sent even after a refused drag, so a refusal is tested at both points.
void TestOpenRoutes::drops() {
    QFETCH(Where, where);
    QFETCH(Dragged, dragged);
    QFETCH(bool, accepted);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);

    form_->OpenFile(Path("a.png"));
    // Entry 1 of a.png is FFFFFF, mapped to 0. Selecting it with a real click gives the white
    // Panel2 and the caption 0 that are looked for at the end.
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
    // The source offers copy and move; answering with copy tells it to keep its file.
    if (accepted) QCOMPARE(move.acceptedAction(), Qt::CopyAction);
    const QPlatformDropQtResponse drop =
        QWindowSystemInterface::handleDrop(window, data.get(), point, Qt::CopyAction | Qt::MoveAction, Qt::LeftButton, {});
    QCOMPARE(drop.isAccepted(), accepted);

    if (!message.isEmpty()) QTRY_COMPARE(boxes.Texts().size(), 1);
    // Time for a box that should not open, or for a second one, to appear before the texts are
    // compared.
    QTest::qWait(50);
    QCOMPARE(boxes.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(Entries(), entries);
    // As after a Load: a loaded or failed drop leaves nothing selected; a refused one changes nothing.
    QCOMPARE(form_->ColourList->ItemIndex(), accepted ? -1 : 1);
    // Holds for the accepted rows too: there the selection is gone, but the panels keep showing
    // the colour and number last selected.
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
    // The step runs while the dialog is open and has to close it itself, which it does with Escape
    // so that no file is loaded.
    windowtest::ModalScript script({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        // This is the object name inside Qt's own file dialog, so the test relies on that dialog
        // and not on a native one.
        QTRY_COMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("b.png"));
        offered = dialog->selectedFiles();
        QTest::keyClick(modal, Qt::Key_Escape);
    }});
    QTest::mouseClick(form_->PngSpeedButton1, Qt::LeftButton);
    // Tested right after the click returns: a step still waiting would mean that no dialog had
    // opened.
    QCOMPARE(script.Remaining(), 0);
    QCOMPARE(offered, QStringList{Path("b.png")});
}

// The file column is empty where no FILE is found. A usage error does not wipe the file: with two
// names the first is still reported next to the complaint about the second.
void TestOpenRoutes::fileArgument_data() {
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("usage_error");
    QTest::newRow("none") << QByteArrayList() << QByteArray() << QByteArray();
    QTest::newRow("one") << QByteArrayList{"a.png"} << QByteArray("a.png") << QByteArray();
    QTest::newRow("a name that is not UTF-8, bytes kept")
        << QByteArrayList{"a\xff\xfe.png"} << QByteArray("a\xff\xfe.png") << QByteArray();
    QTest::newRow("a second file is refused, not dropped")
        << QByteArrayList{"a.png", "b.png"} << QByteArray("a.png")
        << QByteArray("one FILE at a time: 'b.png' would not be opened");
    QTest::newRow("an unknown option is refused")
        << QByteArrayList{"--bogus", "a.png"} << QByteArray("a.png") << QByteArray("unknown option '--bogus'");
    QTest::newRow("an unknown short option") << QByteArrayList{"-x"} << QByteArray()
                                             << QByteArray("unknown option '-x'");
    QTest::newRow("standard input") << QByteArrayList{"-"} << QByteArray()
                                    << QByteArray("no standard input (-) for the window: name a FILE");
    QTest::newRow("after --, a name like an option") << QByteArrayList{"--", "-a.png"} << QByteArray("-a.png")
                                                     << QByteArray();
    // The values offscreen and :1 must not be taken for the FILE, an option may carry its value
    // after =, and two dashes work like one.
    QTest::newRow("Qt's options and their values are Qt's")
        << QByteArrayList{"-platform", "offscreen", "-style=fusion", "--reverse", "-display", ":1", "a.png"}
        << QByteArray("a.png") << QByteArray();
    QTest::newRow("a Qt option without its value")
        << QByteArrayList{"a.png", "-platform"} << QByteArray("a.png") << QByteArray("option '-platform' needs a value");
    // --help is no usage error, and the file beside it is still picked out.
    QTest::newRow("--help beside a file") << QByteArrayList{"--help", "a.png"} << QByteArray("a.png") << QByteArray();
}

void TestOpenRoutes::fileArgument() {
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, usage_error);
    std::vector<const char*> argv{"vantile"};
    for (const QByteArray& argument : arguments) argv.push_back(argument.constData());
    const vantile::StartOptions options = vantile::ParseStartArguments(int(argv.size()), argv.data());
    // The empty fallback makes a file that was not given equal to the empty column of the data.
    QCOMPARE(QByteArray::fromStdString(options.file.value_or("")), file);
    QCOMPARE(QByteArray::fromStdString(options.usage_error), usage_error);
}

void TestOpenRoutes::usageErrorsOpenNoWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "vantile: unknown option '--bogus'\n";
    QTest::newRow("two files") << QStringList{"a.png", "b.png"}
                               << "vantile: one FILE at a time: 'b.png' would not be opened\n";
}

// Runs the built program itself, since its exit code and output streams cannot be seen from inside
// the test.
void TestOpenRoutes::usageErrorsOpenNoWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    // No display at all: a usage error must not need one.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these a Qt window program has no display to connect to and would fail at start, so
    // exit code 2 shows that the arguments are judged before that.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir_.path());
    program.start(QStringLiteral(VANTILE_WINDOW), arguments);
    QVERIFY(program.waitForFinished(10000));
    // The exit code means nothing after a crash, so the way the program ended is checked first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
             said + QString::fromStdString(vantile::StartUsageLine()) + "\n");
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

void TestOpenRoutes::nameThatIsNotUtf8OpensByEveryRoute_data() {
    QTest::addColumn<QString>("route");
    QTest::newRow("argument") << "argument";
    QTest::newRow("chooser") << "chooser";
    QTest::newRow("drop") << "drop";
}

// Each route gets the file as far as it can name it: the argument as raw bytes, the chooser and
// the drop with the shown text. All three must end with the same native name, and a later save
// under that name must be noticed.
void TestOpenRoutes::nameThatIsNotUtf8OpensByEveryRoute() {
    QFETCH(QString, route);
    // Bytes FF FE: Qt shows each as U+FFFD, and no UTF-8 name gives them back.
    const QByteArray native = QFile::encodeName(dir_.path()) + "/a\xff\xfe.png";
    // A QString cannot carry these bytes to the file system, so the copy is made under a plain
    // name and then renamed by bytes. The rename also takes copied.png away, so QFile::copy(),
    // which does not overwrite, works again for the next row.
    QVERIFY(QFile::copy(Path("a.png"), Path("copied.png")));
    QCOMPARE(::rename(QFile::encodeName(Path("copied.png")).constData(), native.constData()), 0);
    const QString shown = QFile::decodeName(native);
    if (route == "argument") {
        vantile::OpenFileArgument(form_.get(), native);
    } else if (route == "chooser") {
        // The chooser lists no such name (Qt's folder reading leaves it out) and no key
        // types U+FFFD: the name is pasted into the name box, as it shows elsewhere.
        QGuiApplication::clipboard()->setText(shown);
        windowtest::ModalScript script({[&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit != nullptr);
            QTest::mouseClick(edit, Qt::LeftButton);
            // Selects what the box already holds, so the paste replaces it.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(edit->text(), shown);
            QTest::keyClick(edit, Qt::Key_Return);
        }});
        QTest::mouseClick(form_->PngSpeedButton1, Qt::LeftButton);
        QCOMPARE(script.Remaining(), 0);
    } else {
        QMimeData data;
        // The URL is made from the shown text and so holds U+FFFD, not the bytes; the file has to
        // be found from that.
        data.setUrls({QUrl::fromLocalFile(shown)});
        const QPoint point = PointOn(Where::ColourList);
        QWindowSystemInterface::handleDrag(form_->windowHandle(), &data, point, Qt::CopyAction, Qt::LeftButton, {});
        QWindowSystemInterface::handleDrop(form_->windowHandle(), &data, point, Qt::CopyAction, Qt::LeftButton, {});
    }
    QTRY_COMPARE(Entries(), kEntriesA);
    QCOMPARE(form_->LoadedNativeFile(), native);
    QCOMPARE(form_->LoadedFile(), shown);
    // A save is seen and reloaded by the same bytes.
    QVERIFY(QFile::copy(Path("b.png"), Path("saved.png")));
    // rename() puts the new picture in place in one step, so the reload cannot meet a half-written
    // file.
    QCOMPARE(::rename(QFile::encodeName(Path("saved.png")).constData(), native.constData()), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Entries(), kEntriesB, 4000);
    // The name has to be given in its raw bytes, so the file is removed with unlink() and not
    // through Qt.
    QCOMPARE(::unlink(native.constData()), 0);
}

void TestOpenRoutes::failureNamesTheFileAsQtShowsIt() {
    QString text;
    windowtest::ModalScript script({windowtest::ReadBox(&text)});
    // The file does not exist and its name holds the byte FF, which the message must show as Qt
    // decodes it.
    const QByteArray native = QFile::encodeName(dir_.path()) + "/none\xff.png";
    vantile::OpenFileArgument(form_.get(), native);
    QTRY_COMPARE(script.Remaining(), 0);
    QCOMPARE(text, "Cannot open file " + QFile::decodeName(native) + ".");
}

void TestOpenRoutes::commandLineFileOpensOnceTheWindowShows() {
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir_.path()));
    vantile::OpenFileArgument(form_.get(), "a.png");
    // Put back before the file is opened, so the relative name has to be completed during the call
    // itself.
    QDir::setCurrent(before);
    // Nothing is loaded when the call returns; that happens later, from the event loop.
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
        // ReadBox() returns a step of its own, called here at once on the same box after its
        // parent has been noted.
        windowtest::ReadBox(&text)(modal);
    }});
    vantile::OpenFileArgument(form_.get(), QFile::encodeName(Path("none.png")));
    QTRY_COMPARE(script.Remaining(), 0);
    QCOMPARE(text, "Cannot open file " + Path("none.png") + ".");
    QCOMPARE(parent, form_.get());
    QVERIFY(form_->isVisible());
    QCOMPARE(form_->ColourItems->rowCount(), 0);
}

void TestOpenRoutes::fileReadWhileTheWindowIsMade_data() {
    QTest::addColumn<QString>("case_name");
    QTest::newRow("shows as a load after the window would") << "same";
    QTest::newRow("a save after the read is reloaded") << "saved";
    QTest::newRow("a missing file's box") << "missing";
    QTest::newRow("another file loaded first") << "other";
}

void TestOpenRoutes::fileReadWhileTheWindowIsMade() {
    QFETCH(QString, case_name);
    // The row before may have left this file, and QFile::copy() does not overwrite.
    QFile::remove(Path("early.png"));
    QVERIFY(QFile::copy(Path("a.png"), Path("early.png")));
    // What a load that reads the file itself shows.
    form_->OpenNativeFile(QFile::encodeName(Path("early.png")));
    QCOMPARE(Entries(), kEntriesA);
    // Kept as the measure: a load that takes over the early read must fill the pane with this
    // text.
    const QString lines_a = form_->Lines->toPlainText();
    // Another picture is shown in between, so that the entries of a.png can come back only through
    // the load under test.
    form_->OpenNativeFile(QFile::encodeName(Path("b.png")));
    QCOMPARE(Entries(), kEntriesB);

    const QString name = Path(case_name == "missing" ? "none.png" : "early.png");
    std::unique_ptr<vantile::EarlyPicture> early = vantile::ReadFileArgumentEarly(QFile::encodeName(name));
    // Only where it can run beside the window's making.
    QCOMPARE(early != nullptr, vantile::MoreThanOneCore());
    if (case_name == "saved") {
        // The stamp was taken before the read, so the save shows whichever the read got.
        QVERIFY(QFile::copy(Path("b.png"), Path("saved.png")));
        QCOMPARE(::rename(QFile::encodeName(Path("saved.png")).constData(),
                          QFile::encodeName(Path("early.png")).constData()), 0);
    }
    QString text;
    windowtest::ModalScript script({windowtest::ReadBox(&text)});
    // Hands over the early read. The load itself waits for the event loop, which leaves room for
    // the other file below to come first.
    vantile::OpenFileArgument(form_.get(), QFile::encodeName(name), std::move(early));
    if (case_name == "other") {
        // Before the argument's turn: the early read is of another name and not taken.
        form_->OpenNativeFile(QFile::encodeName(Path("b.png")));
        QCOMPARE(Entries(), kEntriesB);
    }
    if (case_name == "missing") {
        QTRY_COMPARE(script.Remaining(), 0);
        QCOMPARE(text, "Cannot open file " + name + ".");
        // The failed load leaves the picture before it on screen.
        QCOMPARE(Entries(), kEntriesB);
        return;
    }
    // The argument's own load reads the file afresh once another load came first.
    QTRY_COMPARE(form_->LoadedFile(), name);
    // After a save either picture may show first, a.png's from the early read or b.png's, so the
    // check waits until the reload has settled on b.png.
    QTRY_COMPARE_WITH_TIMEOUT(Entries(), case_name == "saved" ? kEntriesB : kEntriesA, 4000);
    if (case_name != "saved") QCOMPARE(form_->Lines->toPlainText(), lines_a);
}

VANTILE_QTEST_MAIN(TestOpenRoutes)
#include "tst_open_routes.moc"
