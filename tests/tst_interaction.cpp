// The window's actions through real events: the state each leaves the controls in.
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "app/controls/panel.h"
#include "app/controls/picture_bridge.h"
#include "app/controls/picture_view.h"
#include "app/controls/speed_button.h"
#include "app/form_main.h"
#include "colour/palette.h"
#include "qt_test_main.h"
#include "tests/support/window_fixture.h"
#include "window_script.h"

using vantile::TColor;

namespace {

// What a row does before its action: nothing, load a.png and click entry 1, or load a.png and
// click no entry.
enum class Start { Fresh, ShowingEntry1, LoadedNoSelection };
// The one step under test. SwatchTag10 clicks Panel13, which stands for palette index 10.
enum class Action { None, CancelLoad, LoadOther, LoadMissing, LoadNotPng, SelectEntry2, SwatchTag10 };

// -1 stands for a control's start-up look.
constexpr int kStartUpLook = -1;

// `count` pixels of palette colour `index`.
QList<TColor> Run(int count, int index) { return QList<TColor>(count, vantile::PaletteColour(index)); }

}  // namespace

// Lets the enums travel through the test table's columns and QFETCH. The macro specialises a
// global template, so it must stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Action)

class TestInteraction : public QObject, windowtest::WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test calls this and cleanup() around every test function and every data row, so no row
    // sees the state another left behind.
    void init();
    void cleanup();
    void actions_data();
    void actions();
    void loadThroughTheMenu();
    void keysWalkTheListAndRemapKeepsTheEntry();
    void clickBelowTheEntriesKeepsTheSwatchesWorking();
    void remapLeavesNothingSelectedInThePane();
    void paneShowsItsSelectionOnlyWithTheFocus();

private:
    // A null `box_text` means that no message box is expected; otherwise one must open, and its
    // text is stored there.
    void Load(const QString& name, QString* box_text = nullptr);
    void ClickEntry(int row);
};

void TestInteraction::initTestCase() {
    StartCase();
    WritePictures();
    // One row of the 16 palette colours in index order: entry i holds index i.
    QVERIFY(windowtest::WriteFile(Path("palette.png"), pngtest::MakePng(pngtest::RgbImage(16, 1, [](std::uint32_t x, std::uint32_t) {
        const vantile::Rgb c = vantile::PaletteRgb(int(x));
        // Red goes in the highest byte: 0x12, 0x34, 0x56 pack to 0x123456.
        return std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
    }))));
}

void TestInteraction::init() {
    OpenWindow();
}

void TestInteraction::cleanup() { CloseWindow(); }

// Load through the "Load" button, the chooser given `name` by keys; a box that opens is read and closed.
void TestInteraction::Load(const QString& name, QString* box_text) {
    QString ignored;
    // The script is ready before the click, so its steps are waiting when the chooser opens. The
    // box step is queued even when no box is expected: an unexpected one is then read and closed,
    // and shows up in the count below.
    windowtest::ModalScript script({windowtest::Choose(name), windowtest::ReadBox(box_text ? box_text : &ignored)});
    QWidget* const focus = QApplication::focusWidget();
    QTest::mouseClick(form_->PngSpeedButton1, Qt::LeftButton);
    // A load without a box leaves the ReadBox step unused, so 1 remains; a load with a box uses
    // both steps and leaves 0.
    QCOMPARE(script.Remaining(), box_text ? 0 : 1);
    // The window takes the input back, the focus where it was.
    QTRY_COMPARE(QApplication::focusWidget(), focus);
}

void TestInteraction::ClickEntry(int row) {
    // visualRect() is in viewport coordinates, which is why the click goes to the viewport and not
    // to the list itself.
    const QRect rect = form_->ColourList->visualRect(form_->ColourItems->index(row));
    QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {}, rect.center());
}

void TestInteraction::actions_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("panel2");      // TColor, or the start-up look
    QTest::addColumn<int>("panel19");     // palette index shown, or the start-up look
    QTest::addColumn<QList<TColor>>("image2");  // the mapped pixels row by row; empty: none
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("message");  // the failure box's text; empty: none opens

    // Entries read "colour - palette index" and follow the order in which the colours first appear
    // in the picture: 8 pixels of 14, then 8 of 0, then 16 of 15.
    const QStringList a{"0000FF - 14", "FFFFFF - 0", "000000 - 15"};
    // 32 pixels, so two rows of 16: EEEEEEEE00000000 above FFFFFFFFFFFFFFFF in palette digits.
    const QList<TColor> a_mapped = Run(8, 14) + Run(8, 0) + Run(16, 15);
    // EEEEEEEE00000000 and FFFFFFFFFFFFFFFF read as signed.
    const QString a_lines = "-1229782942255939584\n-1\n";
    const QString missing = Path("none.png");

    // Values follow the column order above: start, action, entries, selection, panel2, panel19,
    // image2, lines, message.
    QTest::newRow("start-up") << Start::Fresh << Action::None << QStringList() << -1 << kStartUpLook
                              << kStartUpLook << QList<TColor>() << QString() << QString();
    // Cancelling the chooser must change nothing, the selection of entry 1 included.
    QTest::newRow("load cancelled") << Start::ShowingEntry1 << Action::CancelLoad << a << 1 << 0xFFFFFF << 0
                                    << a_mapped << a_lines << QString();
    // 563412 is nearest to palette 9; the row reads 9000000000000000.
    QTest::newRow("load loaded") << Start::ShowingEntry1 << Action::LoadOther
                                 << QStringList{"563412 - 9", "FFFFFF - 0"} << -1 << 0xFFFFFF << 0
                                 << Run(1, 9) + Run(15, 0) << "-8070450532247928832\n" << QString();
    // Selecting moves the two panels to entry 2, black on index 15, but leaves the mapped picture
    // and the codes alone.
    QTest::newRow("select") << Start::ShowingEntry1 << Action::SelectEntry2 << a << 2 << 0x000000 << 15 << a_mapped
                            << a_lines << QString();
    // Row 0 becomes EEEEEEEEAAAAAAAA.
    QTest::newRow("swatch with a selection")
        << Start::ShowingEntry1 << Action::SwatchTag10 << QStringList{"0000FF - 14", "FFFFFF - 10", "000000 - 15"}
        << 1 << 0xFFFFFF << 10 << Run(8, 14) + Run(8, 10) + Run(16, 15) << "-1229782939392628054\n-1\n" << QString();
    // With no entry selected there is nothing to remap, so the swatch click leaves the list, the
    // picture, the codes and both panels as they were.
    QTest::newRow("swatch without a selection") << Start::LoadedNoSelection << Action::SwatchTag10 << a << -1
                                                << kStartUpLook << kStartUpLook << a_mapped << a_lines << QString();
    // A failed load drops the selection to -1 but keeps a.png's entries, pixels and codes, and the
    // panels go on showing what entry 1 gave them: FFFFFF and 0.
    QTest::newRow("failed load, no such file")
        << Start::ShowingEntry1 << Action::LoadMissing << a << -1 << 0xFFFFFF << 0 << a_mapped << a_lines
        << "Cannot open file " + missing + ".";
    // Same state as after a missing file; only the message differs.
    QTest::newRow("failed load, not a PNG")
        << Start::ShowingEntry1 << Action::LoadNotPng << a << -1 << 0xFFFFFF << 0 << a_mapped << a_lines
        << "The file being readed is not a valid \"Portable Network Graphics\" image because it contains an invalid "
           "header. This file may be corruped, try obtaining it again.";
}

void TestInteraction::actions() {
    QFETCH(Start, start);
    QFETCH(Action, action);
    QFETCH(QStringList, entries);
    QFETCH(int, selection);
    QFETCH(int, panel2);
    QFETCH(int, panel19);
    QFETCH(QList<TColor>, image2);
    QFETCH(QString, lines);
    QFETCH(QString, message);

    // Taken from the form's own palette before any action, so the start-up look is compared with
    // the colours in use on this platform and not with fixed ones.
    const QColor face = form_->palette().color(QPalette::Window);
    const QColor text = form_->palette().color(QPalette::WindowText);
    // The load comes first because the click needs an entry to land on; LoadedNoSelection stops
    // after the load.
    if (start != Start::Fresh) Load(Path("a.png"));
    if (start == Start::ShowingEntry1) ClickEntry(1);

    // Stays empty unless a load is told to expect a box, so the comparison after the switch also
    // holds for rows whose message is empty.
    QString shown;
    switch (action) {
        case Action::None: break;
        case Action::CancelLoad: {
            // The braces around this case confine the script: C++ doesn't let a switch jump past
            // an initialised variable into a later label.
            windowtest::ModalScript script({windowtest::Cancel()});
            QTest::mouseClick(form_->PngSpeedButton1, Qt::LeftButton);
            QCOMPARE(script.Remaining(), 0);
            break;
        }
        case Action::LoadOther: Load(Path("b.png")); break;
        // The same path as `missing` in the data function, whose name the expected message
        // repeats.
        case Action::LoadMissing: Load(Path("none.png"), &shown); break;
        case Action::LoadNotPng: Load(Path("c.bmp"), &shown); break;
        case Action::SelectEntry2: ClickEntry(2); break;
        case Action::SwatchTag10: QTest::mouseClick(form_->Panel13, Qt::LeftButton); break;
    }
    QCOMPARE(shown, message);

    QStringList listed;
    for (int row = 0; row < form_->ColourItems->rowCount(); ++row)
        listed.append(form_->ColourItems->index(row).data().toString());
    QCOMPARE(listed, entries);
    QCOMPARE(form_->ColourList->ItemIndex(), selection);

    // -1 can't be mistaken for a colour here, as the table's colours run from 0 to 0xFFFFFF.
    QCOMPARE(form_->Panel2->Color(), panel2 == kStartUpLook ? face : vantile::ToQColor(TColor(panel2)));
    if (panel19 == kStartUpLook) {
        QCOMPARE(form_->Panel19->Color(), face);
        QCOMPARE(form_->Panel19->Caption(), QStringLiteral("??"));
        QCOMPARE(form_->Panel19->CaptionColor(), text);
    } else {
        // The swatch's colour, number and caption colour must agree on one index; checking them
        // separately shows which of them lagged behind.
        QCOMPARE(form_->Panel19->Color(), vantile::ToQColor(vantile::PaletteColour(panel19)));
        QCOMPARE(form_->Panel19->Caption(), QString::number(panel19));
        QCOMPARE(form_->Panel19->CaptionColor(), vantile::ToQColor(vantile::IndexLabelColour(panel19)));
    }

    // Image1 holds the loaded file's 16 columns; Image2 their mapped pixels.
    const vantile::Picture& source = form_->Image1->GetPicture();
    const vantile::Picture& mapped = form_->Image2->GetPicture();
    // An empty `image2` stands for no picture, whose width is 0. The mapped picture must have the
    // source's size in either case.
    QCOMPARE(source.Width(), image2.isEmpty() ? 0 : 16);
    QCOMPARE(mapped.Width(), source.Width());
    QCOMPARE(mapped.Height(), source.Height());
    // Flattened row by row, top first, to match the way the expected Run() pieces are joined.
    // Comparing the lists also checks the pixel count: 32 for a.png, 16 for b.png.
    QList<TColor> pixels;
    for (int r = 0; r < mapped.Height(); ++r)
        for (int c = 0; c < mapped.Width(); ++c) pixels.append(vantile::ColourOf(mapped.ScanLine(r)[c]));
    QCOMPARE(pixels, image2);
    // Singles out b.png, and value(0) gives an empty string when there are no entries. Image1 must
    // keep the loaded colour 12, 34, 56 although Image2 shows palette 9 in the same place.
    if (entries.value(0) == QLatin1String("563412 - 9"))
        QCOMPARE(vantile::ColourOf(source.ScanLine(0)[0]), vantile::MakeColour(0x12, 0x34, 0x56));
    QCOMPARE(form_->Lines->toPlainText(), lines);
}

void TestInteraction::loadThroughTheMenu() {
    // Attached before the keys are sent, so the count at the end covers the whole way through the
    // menu.
    QSignalSpy handlers(form_.get(), &TForm1::HandlerStarted);
    windowtest::ModalScript script({windowtest::Choose(Path("a.png"))});
    // Alt+F opens the menu by its mnemonic. The L goes to the popup itself, so it must be visible
    // first.
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form_->File1->isVisible());
    QTest::keyClick(form_->File1, Qt::Key_L);
    // Waits for the chooser to be served before looking for the three entries; the keys alone
    // don't promise that the load has finished.
    QTRY_COMPARE(script.Remaining(), 0);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 3);
    QCOMPARE(form_->Lines->toPlainText(), QStringLiteral("-1229782942255939584\n-1\n"));
    QCOMPARE(handlers.count(), 1);
    QCOMPARE(handlers.at(0).at(0).toString(), QStringLiteral("Button1Click"));
}

void TestInteraction::keysWalkTheListAndRemapKeepsTheEntry() {
    Load(Path("palette.png"));
    QCOMPARE(form_->ColourItems->rowCount(), 16);
    QCOMPARE(QApplication::focusWidget(), form_->ColourList);
    // Attached after the load, so the handler the load ran isn't in the first list of names.
    QSignalSpy handlers(form_.get(), &TForm1::HandlerStarted);
    // Panel2 shows the entry's own colour and Panel19 the index it is mapped to. In palette.png
    // the two agree until a swatch remaps the entry, hence two arguments.
    const auto shows = [this](int panel2_index, int panel19_index) {
        QCOMPARE(form_->Panel2->Color(), vantile::ToQColor(vantile::PaletteColour(panel2_index)));
        QCOMPARE(form_->Panel19->Color(), vantile::ToQColor(vantile::PaletteColour(panel19_index)));
        QCOMPARE(form_->Panel19->Caption(), QString::number(panel19_index));
        // Black on 0 to 8, white on 9 to 15.
        QCOMPARE(form_->Panel19->CaptionColor(), panel19_index < 9 ? QColor(Qt::black) : QColor(Qt::white));
    };
    // Returns the handlers started since the last call and empties the spy, so a comparison with
    // one name also proves that nothing ran twice.
    const auto ran = [&handlers] {
        QStringList names;
        for (const QList<QVariant>& call : handlers) names.append(call.at(0).toString());
        handlers.clear();
        return names;
    };

    // From entry 0, each Down selects the next entry.
    for (int i = 0; i < 16; ++i) {
        // The first entry is clicked to give the keys a starting point; the other fifteen are
        // reached by Down.
        if (i == 0)
            ClickEntry(0);
        else
            QTest::keyClick(form_->ColourList, Qt::Key_Down);
        QCOMPARE(form_->ColourList->ItemIndex(), i);
        QCOMPARE(ran(), QStringList{"ColourListClick"});
        shows(i, i);
    }
    // Type-ahead: only palette 11's entry, AF4B22, begins with "A".
    QTest::keyClick(form_->ColourList, Qt::Key_A);
    QCOMPARE(form_->ColourList->ItemIndex(), 11);
    QCOMPARE(ran(), QStringList{"ColourListClick"});
    shows(11, 11);

    // From 11 down to 3 is eight presses, and each must run one handler.
    for (int i = 10; i >= 3; --i) QTest::keyClick(form_->ColourList, Qt::Key_Up);
    QCOMPARE(form_->ColourList->ItemIndex(), 3);
    QCOMPARE(ran().size(), 8);
    shows(3, 3);

    // Panel13 stands for 10: the row reads 0,1,2,10,4,...,15 = 012A456789ABCDEF.
    QTest::mouseClick(form_->Panel13, Qt::LeftButton);
    QCOMPARE(ran(), QStringList{"Panel2Click"});
    QCOMPARE(form_->ColourList->ItemIndex(), 3);
    QCOMPARE(form_->ColourItems->index(3).data().toString(), QStringLiteral("FFD6B9 - 10"));
    shows(3, 10);
    QCOMPARE(form_->Lines->toPlainText(), QStringLiteral("83955854053461487\n"));
    // Panel3 stands for 0: 0120456789ABCDEF.
    QTest::mouseClick(form_->Panel3, Qt::LeftButton);
    QCOMPARE(ran(), QStringList{"Panel2Click"});
    QCOMPARE(form_->ColourItems->index(3).data().toString(), QStringLiteral("FFD6B9 - 0"));
    shows(3, 0);
    QCOMPARE(form_->Lines->toPlainText(), QStringLiteral("81141104286354927\n"));

    // The keys go on from the same entry, and it shows what it now holds.
    QTest::keyClick(form_->ColourList, Qt::Key_Down);
    shows(4, 4);
    QTest::keyClick(form_->ColourList, Qt::Key_Up);
    // One handler for Down and one for Up, counted together.
    QCOMPARE(ran().size(), 2);
    shows(3, 0);
}

void TestInteraction::clickBelowTheEntriesKeepsTheSwatchesWorking() {
    Load(Path("a.png"));
    ClickEntry(1);
    const QRect last = form_->ColourList->visualRect(form_->ColourItems->index(2));
    // 40 pixels below the centre of the last entry is empty space in the list. The selection must
    // survive the click, or the swatch after it would have no entry to work on.
    QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {}, last.center() + QPoint(0, 40));
    QCOMPARE(form_->ColourList->ItemIndex(), 1);
    QTest::mouseClick(form_->Panel13, Qt::LeftButton);
    QCOMPARE(form_->ColourItems->index(1).data().toString(), QStringLiteral("FFFFFF - 10"));
    QCOMPARE(form_->Panel19->Caption(), QStringLiteral("10"));
}

// The codes the pane held are gone: a selection of them must not outlive the refresh in part.
void TestInteraction::remapLeavesNothingSelectedInThePane() {
    Load(Path("a.png"));
    // Tab leads from the list to the pane; the focus check makes sure that Ctrl+A reaches the
    // pane.
    QTest::keyClick(form_->ColourList, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Lines);
    QTest::keyClick(form_->Lines, Qt::Key_A, Qt::ControlModifier);
    // The click takes the focus back to the list, and the swatch then replaces the pane's text
    // while the old selection is still there.
    ClickEntry(1);
    QTest::mouseClick(form_->Panel13, Qt::LeftButton);
    QTest::keyClick(form_->ColourList, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Lines);
    // Copying with nothing selected leaves the clipboard alone, so this marker survives only if
    // the refresh dropped the selection.
    QApplication::clipboard()->setText(QStringLiteral("untouched"));
    QTest::keyClick(form_->Lines, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    // Row 0 now reads EEEEEEEEAAAAAAAA; selecting anew copies all of it.
    QTest::keyClick(form_->Lines, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(form_->Lines, Qt::Key_C, Qt::ControlModifier);
    // The low half of the first code went from 00000000 to AAAAAAAA, which adds 2863311530 to
    // -1229782942255939584.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("-1229782939392628054\n-1\n"));
}

// HideSelection: without the focus the pane looks as if nothing were selected.
void TestInteraction::paneShowsItsSelectionOnlyWithTheFocus() {
    Load(Path("a.png"));
    QPlainTextEdit* pane = form_->Lines;
    // Grabs the viewport alone, so a frame drawn differently with the focus can't affect the
    // comparisons.
    const auto look = [pane] { return pane->viewport()->grab().toImage(); };
    QTest::keyClick(form_->ColourList, Qt::Key_Tab);
    // Reference image: focus in the pane, nothing selected. The selection must change it, which
    // also proves that the grab can tell the two apart.
    const QImage focused_plain = look();
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(look() != focused_plain);

    // Tab has to move the focus on and not type a tab into the pane.
    QTest::keyClick(pane, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->ColourList);
    QVERIFY(pane->textCursor().hasSelection());  // kept, only hidden
    const QImage unfocused_selected = look();
    // Moving the cursor drops the selection. The picture must not change, which shows that the
    // selection wasn't visible before.
    pane->moveCursor(QTextCursor::Start);
    QCOMPARE(unfocused_selected, look());

    // Back with the focus, the selection shows again.
    pane->selectAll();
    QTest::keyClick(form_->ColourList, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pane);
    QVERIFY(look() != focused_plain);
}

VANTILE_QTEST_MAIN(TestInteraction)
#include "tst_interaction.moc"
