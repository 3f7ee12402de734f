// The mapped picture's context menu: the spin preview window following the picture,
// and both pictures saved as the command writes them.
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "app/controls/panel.h"
#include "app/controls/picture_view.h"
#include "app/copy_out/spin_window.h"
#include "app/form_main.h"
#include "preview/spin_image.h"
#include "qt_test_main.h"
#include "window_script.h"

namespace {

// Drives the real main form with mouse clicks and compares the spin preview, pixel by pixel, with
// a disc computed here from the mapped picture the form holds. Menu tests go through OpenMenu and
// Trigger, which find an entry by its exact caption, then wait for the effect. Remap changes the
// mapping through the list and swatches, and Preview looks the window up among the form's
// children. Saved pictures are compared byte for byte with what the command line program prints
// for the same file and re-maps.
const QString kSpinPreview = QStringLiteral("Spin preview");
const QString kSaveMapped = QStringLiteral("Save mapped picture as PNG…");
const QString kSaveSpin = QStringLiteral("Save spin preview as PNG…");

// The spin as the window must show it at `side` px, the window's colour round the disc.
QImage ExpectedDisc(const vantile::Picture& mapped, int side, const QColor& background) {
    const vantile::PaletteImage spin = vantile::SpinImage(mapped, side, vantile::kDefaultSpinHub,
                                                          vantile::kBlackIndex + 1);
    // RGB32 is also what ShownDisc and the Drawn() comparisons convert to; QImage counts images of
    // different formats as unequal.
    QImage image(side, side, QImage::Format_RGB32);
    const std::vector<vantile::Rgb> colours = vantile::ImageColours(spin.colours);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint8_t index = spin.At(x, y);
            // An index at or past the end of the colour list has no colour to look up, so it takes
            // the background; the test also keeps the read inside the vector.
            image.setPixelColor(x, y, index < colours.size() ? QColor(colours[index].red, colours[index].green, colours[index].blue)
                                                             : background);
        }
    return image;
}

// The text returned on failure differs from the one Command returns, so a missing file and a
// failed command can never compare equal.
QByteArray Slurp(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// What vantile-lines writes to its standard output for `args`.
QByteArray Command(const QStringList& args) {
    QProcess command;
    command.start(QStringLiteral(VANTILE_LINES), args);
    // Gives up after 20 seconds. A program that cannot start, or that ends with a nonzero code,
    // gives the same failure text.
    if (!command.waitForFinished(20000) || command.exitCode() != 0) return "(the command failed)";
    return command.readAllStandardOutput();
}

// Picture B, 16 x 6: six colours in stripes, so the spin has rings and sectors.
pngtest::Bytes PictureB() {
    return pngtest::MakePng(pngtest::RgbImage(16, 6, [](std::uint32_t x, std::uint32_t y) {
        static const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00};
        // Stripes are 4 pixels wide and move one colour on with each row: row 0 is red, green,
        // blue, white, and row 1 starts at green and ends in black (12 / 4 + 1 = 4). Red and white
        // are thus the first and fourth colours met, the entries 0 and 3 that the tests re-map.
        return colours[(x / 4 + y) % 6];
    }));
}

}  // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test, so every test gets a new
// form while the files in the temporary directory stay from one test to the next.
class TestSpinPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuEntries();
    void previewOpensEmptyThenFollowsLoadsAndRemaps();
    void previewKeepsTheLargestDiscCentred();
    void previewFollowsAReload();
    void previewClosesWithTheMainWindow();
    void savedFilesAreTheCommandsOutput();

private:
    QMenu* OpenMenu();
    // Right-clicks the mapped picture and clicks `caption` with the mouse.
    bool Trigger(const QString& caption);
    // Null until the window has been created; callers wait for it with QTRY_VERIFY before using
    // it.
    vantile::SpinWindow* Preview() const { return form_->findChild<vantile::SpinWindow*>(); }
    // Selects entry `row` and clicks swatch `k`, as the user re-maps.
    void Remap(int row, int k);
    // The preview as on screen, disc region only.
    QImage ShownDisc() const;
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Declared before the form, so it is destroyed after it and the files outlast any form that
    // loaded them.
    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
};

void TestSpinPreview::initTestCase() {
    QVERIFY(dir_.isValid());
    QVERIFY(windowtest::WriteFile(Path("a.png"), windowtest::PictureA()));
    QVERIFY(windowtest::WriteFile(Path("b.png"), PictureB()));
}

void TestSpinPreview::init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TestSpinPreview::cleanup() {
    // A test may end with a menu still open, as menuEntries does; it is closed while the form
    // still exists.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    form_.reset();
}

QMenu* TestSpinPreview::OpenMenu() {
    QWidget* view = form_->Image2;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(view, &event);
    QMenu* menu = nullptr;
    // QTRY_VERIFY leaves its function with a plain return on failure, which a function returning a
    // pointer does not allow. The lambda takes that return, so a menu that never appears fails the
    // test and gives the caller null.
    [&] { QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr); }();
    return menu;
}

// True means that the click was sent, not that the action has finished, so callers go on to wait
// for a window or a file. False means no menu or no such caption.
bool TestSpinPreview::Trigger(const QString& caption) {
    QMenu* menu = OpenMenu();
    if (menu == nullptr) return false;
    for (QAction* action : menu->actions()) {
        if (action->text() != caption) continue;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return true;
    }
    return false;
}

void TestSpinPreview::Remap(int row, int k) {
    const QRect rect = form_->ColourList->visualRect(form_->ColourItems->index(row));
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the list
    // itself. The entry has to be selected before the swatch is clicked.
    QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseClick(form_->Swatch(k), Qt::LeftButton);
}

QImage TestSpinPreview::ShownDisc() const {
    vantile::SpinWindow* preview = Preview();
    return preview->grab(preview->DiscRect()).toImage().convertToFormat(QImage::Format_RGB32);
}

void TestSpinPreview::menuEntries() {
    const auto entries = [](QMenu* menu) {
        QStringList texts;
        // Separators count as actions, which is why the save entries are at positions 2 and 3
        // below.
        for (QAction* action : menu->actions()) texts.append(action->isSeparator() ? "-" : action->text());
        return texts;
    };
    QMenu* menu = OpenMenu();
    QVERIFY(menu != nullptr);
    QCOMPARE(entries(menu), (QStringList{kSpinPreview, "-", kSaveMapped, kSaveSpin}));
    // Nothing loaded: the preview opens (an empty disc), nothing can be saved.
    QVERIFY(menu->actions().at(0)->isEnabled());
    QVERIFY(!menu->actions().at(2)->isEnabled());
    QVERIFY(!menu->actions().at(3)->isEnabled());
    // Closed before the next OpenMenu, which takes whatever popup is active and could otherwise
    // return this one.
    menu->close();
    form_->OpenFile(Path("a.png"));
    menu = OpenMenu();
    QVERIFY(menu->actions().at(2)->isEnabled());
    QVERIFY(menu->actions().at(3)->isEnabled());
    // The source picture's view has no such menu.
    QCOMPARE(form_->Image1->contextMenuPolicy(), Qt::DefaultContextMenu);
}

void TestSpinPreview::previewOpensEmptyThenFollowsLoadsAndRemaps() {
    QVERIFY(Trigger(kSpinPreview));
    QTRY_VERIFY(Preview() != nullptr && Preview()->isVisible());
    vantile::SpinWindow* preview = Preview();
    QVERIFY(preview->isWindow());
    QCOMPARE(preview->windowTitle(), QStringLiteral("Spin preview"));
    const QColor background = preview->palette().color(QPalette::Window);
    QTRY_VERIFY(!preview->Drawn().isNull());
    const int side = preview->DiscSize();
    QVERIFY(side > 100);
    // An empty black disc.
    QCOMPARE(ShownDisc(), ExpectedDisc(vantile::Picture(), side, background));
    // Tested against black itself, since the comparison above would also pass if SpinImage drew an
    // empty picture in some other colour.
    QCOMPARE(ShownDisc().pixelColor(side / 2, side / 8), QColor(Qt::black));

    form_->OpenFile(Path("b.png"));
    QCOMPARE(preview->windowTitle(), QStringLiteral("Spin preview - b.png"));
    // Drawn in the same pass of the event loop as the main window's views.
    QCoreApplication::processEvents();
    const QImage loaded = ExpectedDisc(form_->Image2->GetPicture(), side, background);
    // Drawn() is compared before ShownDisc, because grabbing makes the widget paint and could hide
    // a preview that the event loop had not redrawn.
    QCOMPARE(preview->Drawn().convertToFormat(QImage::Format_RGB32), loaded);
    QCOMPARE(ShownDisc(), loaded);

    // Entry 0 is red (0000FF); palette 4 is (231, 231, 42).
    Remap(0, 4);
    QCoreApplication::processEvents();
    const QImage remapped = ExpectedDisc(form_->Image2->GetPicture(), side, background);
    // The expected disc comes from the form's own picture, so without this a click that re-mapped
    // nothing would pass the next comparison.
    QVERIFY(remapped != loaded);
    QCOMPARE(preview->Drawn().convertToFormat(QImage::Format_RGB32), remapped);
    QVERIFY(remapped.pixelColor(side / 2, 1) == QColor(231, 231, 42) ||
            remapped.pixelColor(side / 2, 2) == QColor(231, 231, 42));  // row 0, LED 0 was red

    // "Spin preview" again brings back the same window, not a second one.
    QVERIFY(Trigger(kSpinPreview));
    // A fixed wait, because a retrying check for one window would succeed at once, before a second
    // one had time to appear.
    QTest::qWait(50);
    QCOMPARE(form_->findChildren<vantile::SpinWindow*>().size(), 1);
}

void TestSpinPreview::previewKeepsTheLargestDiscCentred() {
    form_->OpenFile(Path("b.png"));
    QVERIFY(Trigger(kSpinPreview));
    QTRY_VERIFY(Preview() != nullptr && Preview()->isVisible());
    vantile::SpinWindow* preview = Preview();
    const QColor background = preview->palette().color(QPalette::Window);
    // Wide, tall and square, two of them with odd sides. For 151 x 400 the side is 151 and the
    // disc's top is (400 - 151) / 2 = 124, rounded down.
    for (const QSize size : {QSize(300, 200), QSize(151, 400), QSize(257, 257)}) {
        preview->resize(size);
        // The window system may apply a resize later, so the size is waited for before anything is
        // measured.
        QTRY_COMPARE(preview->size(), size);
        const int side = std::min(size.width(), size.height());
        QCOMPARE(preview->DiscRect(), QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side));
        QCOMPARE(ShownDisc(), ExpectedDisc(form_->Image2->GetPicture(), side, background));
        // Round the disc, the window's own colour.
        const QImage whole = preview->grab().toImage();
        // For the square size these corners lie inside DiscRect but outside the circle, so they
        // also test the background drawn round the disc.
        QCOMPARE(whole.pixelColor(0, 0), background);
        QCOMPARE(whole.pixelColor(size.width() - 1, size.height() - 1), background);
    }
}

void TestSpinPreview::previewFollowsAReload() {
    // A file of its own, since it is overwritten below and the other tests load a.png and b.png.
    QVERIFY(windowtest::WriteFile(Path("c.png"), windowtest::PictureA()));
    form_->OpenFile(Path("c.png"));
    QVERIFY(Trigger(kSpinPreview));
    QTRY_VERIFY(Preview() != nullptr && !Preview()->Drawn().isNull());
    vantile::SpinWindow* preview = Preview();
    const int side = preview->DiscSize();
    const QColor background = preview->palette().color(QPalette::Window);
    QVERIFY(windowtest::WriteFile(Path("c.png"), PictureB()));
    form_->ReloadFile(true);
    QCoreApplication::processEvents();
    QCOMPARE(preview->Drawn().convertToFormat(QImage::Format_RGB32),
             ExpectedDisc(form_->Image2->GetPicture(), side, background));
    // Picture B is 6 pixels high; this shows that the reload replaced the picture, which the
    // comparison above would not notice.
    QCOMPARE(form_->Image2->GetPicture().Height(), 6);
}

void TestSpinPreview::previewClosesWithTheMainWindow() {
    QVERIFY(Trigger(kSpinPreview));
    QTRY_VERIFY(Preview() != nullptr && Preview()->isVisible());
    // QPointer turns null if the window is destroyed, so the checks below tell a preview that was
    // closed from one that was deleted, and do not touch a dead object.
    QPointer<vantile::SpinWindow> preview = Preview();
    QTest::mouseClick(form_->MainMenu1, Qt::LeftButton, {}, form_->MainMenu1->actionGeometry(form_->File1->menuAction()).center());
    QTRY_VERIFY(form_->File1->isVisible());
    QTest::mouseClick(form_->File1, Qt::LeftButton, {}, form_->File1->actionGeometry(form_->Exit1).center());
    QTRY_VERIFY(!form_->isVisible());
    QVERIFY(preview != nullptr);
    QVERIFY(!preview->isVisible());
}

void TestSpinPreview::savedFilesAreTheCommandsOutput() {
    form_->OpenFile(Path("b.png"));
    // Entries 0 (0000FF, red) to 9 and 3 (FFFFFF, white) to 1, as two swatch clicks.
    Remap(0, 9);
    Remap(3, 1);
    // The text gives blue, green and red in hex, then the palette index, so 0000FF is red. The
    // command's --remap arguments below use the same order.
    QCOMPARE(form_->ColourItems->Map().EntryText(0), std::string("0000FF - 9"));
    QCOMPARE(form_->ColourItems->Map().EntryText(3), std::string("FFFFFF - 1"));
    const QStringList remaps{"--remap", "0000FF=9", "--remap", "FFFFFF=1", Path("b.png")};

    // Made before the menu click, as its step answers the modal dialog which that click opens.
    windowtest::ModalScript script({windowtest::Choose(Path("saved-mapped.png"))});
    QVERIFY(Trigger(kSaveMapped));
    QTRY_VERIFY(QFile::exists(Path("saved-mapped.png")));
    QCOMPARE(script.Remaining(), 0);
    const QByteArray mapped = Slurp(Path("saved-mapped.png"));
    QCOMPARE(mapped, Command(QStringList{"--format", "png"} + remaps));

    windowtest::ModalScript spin_script({windowtest::Choose(Path("saved-spin.png"))});
    QVERIFY(Trigger(kSaveSpin));
    QTRY_VERIFY(QFile::exists(Path("saved-spin.png")));
    const QByteArray spin = Slurp(Path("saved-spin.png"));
    QCOMPARE(spin, Command(QStringList{"--format", "spin", "--size", "1024"} + remaps));
    // Data that cannot be decoded gives a null image of size 0 x 0, so this also shows that the
    // saved file is a readable picture.
    QCOMPARE(QImage::fromData(spin).size(), QSize(1024, 1024));

    // The dialog offers a name beside the loaded file; Escape saves nothing.
    QString offered;
    windowtest::ModalScript cancel({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        // The line edit is found by the object name it has inside Qt's own file dialog.
        offered = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        QCOMPARE(dialog->directory().absolutePath(), QFileInfo(Path("b.png")).absolutePath());
        QTest::keyClick(modal, Qt::Key_Escape);
    }});
    QVERIFY(Trigger(kSaveSpin));
    QTRY_COMPARE(offered, QStringLiteral("b-spin.png"));
    // The dialog must be gone before the absence of the file means anything.
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(!QFile::exists(Path("b-spin.png")));
}

VANTILE_QTEST_MAIN(TestSpinPreview)
#include "tst_spin_preview.moc"
