// Reloads on save: real writes in a temporary folder, the window's state after each.
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "app/controls/panel.h"
#include "app/controls/picture_bridge.h"
#include "app/controls/picture_view.h"
#include "app/controls/speed_button.h"
#include "app/form_main.h"
#include "app/routes/file_watch.h"
#include "colour/palette.h"
#include "qt_test_main.h"
#include "tests/support/window_fixture.h"
#include "window_script.h"

using vantile::TColor;

namespace {

enum class Save { InPlace, WriteThenRename, RenameOverAnOpenFile, DeleteAndRecreate, TruncateThenWrite };

constexpr std::uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0x000000, kGreen = 0x00FF00;

// "A" with a third row of green: one colour more, the three of "A" in their places.
pngtest::Bytes PictureAGreen() {
    return pngtest::MakePng(pngtest::RgbImage(16, 3, [](std::uint32_t x, std::uint32_t y) {
        return y == 2 ? kGreen : y == 1 ? kBlack : x < 8 ? kRed : kWhite;
    }));
}
// "A" without its white: row 0 all red.
pngtest::Bytes PictureANoWhite() {
    return pngtest::MakePng(pngtest::RgbImage(16, 2, [](std::uint32_t, std::uint32_t y) { return y == 1 ? kBlack : kRed; }));
}
// One row per colour, `rows` rows of distinct greys and blues; `changed` gives row 0 another colour.
pngtest::Bytes TallPicture(std::uint32_t rows, bool changed = false) {
    return pngtest::MakePng(pngtest::RgbImage(16, rows, [changed](std::uint32_t, std::uint32_t y) {
        return changed && y == 0 ? 0xABCDEFu : 0x010203u * (y % 80) + (y / 80);
    }));
}
// TallPicture's rows moved up by `by`, the top ones wrapped round to the bottom.
pngtest::Bytes RotatedTallPicture(std::uint32_t rows, std::uint32_t by) {
    return pngtest::MakePng(pngtest::RgbImage(16, rows, [=](std::uint32_t, std::uint32_t y) {
        const std::uint32_t from = (y + by) % rows;
        return 0x010203u * (from % 80) + (from / 80);
    }));
}
// The first `count` palette colours in index order, one per column, then `extra`.
pngtest::Bytes PaletteRow(int first, int count, std::uint32_t extra) {
    return pngtest::MakePng(pngtest::RgbImage(16, 1, [=](std::uint32_t x, std::uint32_t) {
        if (int(x) >= count) return extra;
        const vantile::Rgb c = vantile::PaletteRgb(first + int(x));
        return std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
    }));
}
// "GIF89a": no PNG at all.
const pngtest::Bytes kNotAPng{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
const QString kNotAPngMessage =
    "The file being readed is not a valid \"Portable Network Graphics\" image because it contains an invalid "
    "header. This file may be corruped, try obtaining it again.";

QString Entry(std::uint32_t rgb, int index) {
    const TColor colour = vantile::MakeColour(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
    return QStringLiteral("%1 - %2").arg(colour, 6, 16, QLatin1Char('0')).toUpper().arg(index);
}

int Nearest(std::uint32_t rgb) { return vantile::NearestPaletteIndex(vantile::MakeColour(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF)); }

// The watch has seen the change just made; then the file stays still for `ms` on its clock.
void Still(windowtest::WatchClock& clock, int ms = vantile::FileWatch::kQuietMs) {
    QVERIFY(clock.ChangeSeen());
    clock.Advance(ms);
}

// Writes `bytes` over `path` the way an editor of that kind saves, then leaves it still
// for the quiet time; `reader`, another program's, holds the old file open from before
// a rename to its own end.
void SaveAs(windowtest::WatchClock& clock, Save how, const QString& path, const pngtest::Bytes& bytes,
            QFile* reader = nullptr) {
    const auto write_at = [&](QFile& file, std::size_t from, std::size_t to) {
        QVERIFY(file.seek(qint64(from)));
        QCOMPARE(file.write(reinterpret_cast<const char*>(bytes.data()) + from, qint64(to - from)), qint64(to - from));
        QVERIFY(file.flush());
    };
    switch (how) {
        case Save::InPlace: {
            // Overwritten from the start, then cut to its new length: never empty.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            write_at(file, 0, bytes.size());
            QVERIFY(file.resize(qint64(bytes.size())));
            break;
        }
        case Save::WriteThenRename:
        case Save::RenameOverAnOpenFile: {
            // A file still open elsewhere lives on after the rename, unnamed.
            if (how == Save::RenameOverAnOpenFile) QVERIFY(reader != nullptr && reader->open(QIODevice::ReadOnly));
            const QString temporary = path + QStringLiteral(".part");
            QVERIFY(windowtest::WriteFile(temporary, bytes));
            QCOMPARE(std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()), 0);
            break;
        }
        case Save::DeleteAndRecreate:
            QVERIFY(QFile::remove(path));
            QVERIFY(clock.ChangeSeen());
            QVERIFY(windowtest::WriteFile(path, bytes));
            break;
        case Save::TruncateThenWrite: {
            // Empty, then half written, each for longer than the quiet time and well
            // under the settled time: the reloads tried meanwhile fail, and show nothing.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.flush());
            Still(clock, vantile::FileWatch::kQuietMs + 150);
            write_at(file, 0, bytes.size() / 2);
            Still(clock, vantile::FileWatch::kQuietMs + 150);
            write_at(file, bytes.size() / 2, bytes.size());
            break;
        }
    }
    Still(clock);
}

}  // namespace

Q_DECLARE_METATYPE(Save)

class TestReload : public QObject, windowtest::WindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void savesAreReloaded_data();
    void savesAreReloaded();
    void brokenSaveThenGoodShowsNothing();
    void brokenSaveShowsItsBoxOnceAndKeepsTheWindow();
    void deletedForAWhileThenMadeAgain();
    void remapsFollowTheirColours();
    void othersFollowTheRuleAfresh();
    void paneAndListKeepTheirScroll_data();
    void paneAndListKeepTheirScroll();
    void loadsByTheChooserStartFresh();
    void freshLoadsStartAtTheTop_data();
    void freshLoadsStartAtTheTop();
    void selectedEntryStaysInView();
    void folderRenamedAwayAndMadeAgain();
    void noReloadWhileTheChooserIsOpen();
    void theProgramWaitsOnQTimersOfItsTimes();

private:
    void ClickEntry(int row);
    void Remap(int row, int index) {
        ClickEntry(row);
        QTest::mouseClick(form_->Swatch(index), Qt::LeftButton);
    }
    QStringList Entries() const { return windowtest::ListedEntries(form_->ColourItems); }
    // Panel2 shows `rgb`, Panel19 palette `index`.
    void Shows(std::uint32_t rgb, int index) const;
};

void TestReload::initTestCase() {
    StartCase();
}

void TestReload::init() {
    QVERIFY(windowtest::WriteFile(Path("a.png"), windowtest::PictureA()));
    OpenWindow();
    WatchOnTheTestClock();
}

void TestReload::cleanup() { CloseWindow(); }

void TestReload::ClickEntry(int row) {
    form_->ColourList->scrollTo(form_->ColourItems->index(row));
    const QRect rect = form_->ColourList->visualRect(form_->ColourItems->index(row));
    QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(form_->ColourList->ItemIndex(), row);
}


void TestReload::Shows(std::uint32_t rgb, int index) const {
    QCOMPARE(form_->Panel2->Color(), QColor::fromRgb(rgb));
    QCOMPARE(form_->Panel19->Color(), vantile::ToQColor(vantile::PaletteColour(index)));
    QCOMPARE(form_->Panel19->Caption(), QString::number(index));
    QCOMPARE(form_->Panel19->CaptionColor(), vantile::ToQColor(vantile::IndexLabelColour(index)));
}

void TestReload::savesAreReloaded_data() {
    QTest::addColumn<Save>("how");
    QTest::newRow("in place") << Save::InPlace;
    QTest::newRow("write then rename") << Save::WriteThenRename;
    QTest::newRow("rename over a file open elsewhere") << Save::RenameOverAnOpenFile;
    QTest::newRow("delete and recreate") << Save::DeleteAndRecreate;
    QTest::newRow("truncate then write") << Save::TruncateThenWrite;
}

void TestReload::savesAreReloaded() {
    QFETCH(Save, how);
    windowtest::BoxWatch boxes;
    form_->OpenFile(Path("a.png"));
    Remap(1, 10);  // white to 10, and it stays selected

    QFile reader(Path("a.png"));
    SaveAs(clock_, how, Path("a.png"), PictureAGreen(), &reader);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 4);
    QCOMPARE(Entries(), QStringList({Entry(kRed, 14), Entry(kWhite, 10), Entry(kBlack, 15), Entry(kGreen, Nearest(kGreen))}));
    QCOMPARE(form_->ColourList->ItemIndex(), 1);
    Shows(kWhite, 10);
    QCOMPARE(form_->Image1->GetPicture().Height(), 3);
    // Row 0 reads EEEEEEEEAAAAAAAA, row 2 green's index sixteen times.
    const QString green_row = QString::number(qint64(0x1111111111111111ULL * std::uint64_t(Nearest(kGreen))));
    QCOMPARE(form_->Lines->toPlainText(), "-1229782939392628054\n-1\n" + green_row + "\n");

    // The watch follows the file the save left, whatever became of the old one.
    SaveAs(clock_, Save::InPlace, Path("a.png"), windowtest::PictureA());
    QTRY_COMPARE(form_->ColourItems->rowCount(), 3);
    QCOMPARE(Entries(), QStringList({Entry(kRed, 14), Entry(kWhite, 10), Entry(kBlack, 15)}));
    QCOMPARE(form_->Lines->toPlainText(), QStringLiteral("-1229782939392628054\n-1\n"));
    QCOMPARE(boxes.Texts(), QStringList());
}

void TestReload::brokenSaveThenGoodShowsNothing() {
    windowtest::BoxWatch boxes;
    form_->OpenFile(Path("a.png"));
    // Half a file, left long enough for a reload to fail on it, then the whole.
    const pngtest::Bytes whole = PictureAGreen();
    QVERIFY(windowtest::WriteFile(Path("a.png"), pngtest::Bytes(whole.begin(), whole.begin() + 40)));
    Still(clock_, vantile::FileWatch::kQuietMs + 150);
    QCOMPARE(form_->ColourItems->rowCount(), 3);
    QVERIFY(windowtest::WriteFile(Path("a.png"), whole));
    Still(clock_);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 4);
    clock_.Advance(vantile::FileWatch::kSettledMs + 200);
    QCOMPARE(boxes.Texts(), QStringList());
}

void TestReload::brokenSaveShowsItsBoxOnceAndKeepsTheWindow() {
    windowtest::BoxWatch boxes;
    form_->OpenFile(Path("a.png"));
    Remap(1, 10);
    const QString codes = form_->Lines->toPlainText();

    QVERIFY(windowtest::WriteFile(Path("a.png"), kNotAPng));
    Still(clock_, vantile::FileWatch::kSettledMs);
    QTRY_COMPARE(boxes.Texts().size(), 1);
    QCOMPARE(boxes.Texts().at(0), kNotAPngMessage);
    clock_.Advance(2 * vantile::FileWatch::kSettledMs);
    QCOMPARE(boxes.Texts().size(), 1);
    // The previous picture, list, selection and codes are all still there.
    QCOMPARE(Entries(), QStringList({Entry(kRed, 14), Entry(kWhite, 10), Entry(kBlack, 15)}));
    QCOMPARE(form_->ColourList->ItemIndex(), 1);
    QCOMPARE(form_->Image1->GetPicture().Height(), 2);
    QCOMPARE(form_->Lines->toPlainText(), codes);

    // A good save afterwards is reloaded with the re-map.
    QVERIFY(windowtest::WriteFile(Path("a.png"), PictureAGreen()));
    Still(clock_);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 4);
    QCOMPARE(form_->ColourItems->index(1).data().toString(), Entry(kWhite, 10));
    QCOMPARE(boxes.Texts().size(), 1);
}

void TestReload::deletedForAWhileThenMadeAgain() {
    windowtest::BoxWatch boxes;
    form_->OpenFile(Path("a.png"));
    Remap(1, 10);
    // Gone for over a second: as broken as a bad save, and said once.
    QVERIFY(QFile::remove(Path("a.png")));
    Still(clock_, vantile::FileWatch::kSettledMs);
    QTRY_COMPARE(boxes.Texts(), QStringList{"Cannot open file " + Path("a.png") + "."});
    QCOMPARE(Entries(), QStringList({Entry(kRed, 14), Entry(kWhite, 10), Entry(kBlack, 15)}));
    // Only the folder sees the new file.
    QVERIFY(windowtest::WriteFile(Path("a.png"), PictureAGreen()));
    Still(clock_);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 4);
    QCOMPARE(form_->ColourItems->index(1).data().toString(), Entry(kWhite, 10));
    QCOMPARE(boxes.Texts().size(), 1);
}

void TestReload::remapsFollowTheirColours() {
    form_->OpenFile(Path("a.png"));
    Remap(0, 3);   // red to 3
    Remap(1, 10);  // white to 10, selected
    QCOMPARE(form_->Remaps().All().size(), std::size_t(2));

    // White is gone: red keeps 3, nothing is selected, the indicators stay as they were.
    QVERIFY(windowtest::WriteFile(Path("a.png"), PictureANoWhite()));
    Still(clock_);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 2);
    QCOMPARE(Entries(), QStringList({Entry(kRed, 3), Entry(kBlack, 15)}));
    QCOMPARE(form_->ColourList->ItemIndex(), -1);
    Shows(kWhite, 10);
    QCOMPARE(form_->Lines->toPlainText(), QString::number(qint64(0x3333333333333333)) + "\n-1\n");

    // White comes back with the index the user gave it.
    QVERIFY(windowtest::WriteFile(Path("a.png"), windowtest::PictureA()));
    Still(clock_);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 3);
    QCOMPARE(Entries(), QStringList({Entry(kRed, 3), Entry(kWhite, 10), Entry(kBlack, 15)}));
}

void TestReload::othersFollowTheRuleAfresh() {
    // Palette colours 0..14, then a colour that starts at 15 as the 16th entry.
    constexpr std::uint32_t kExtra = 0x123456;  // nearest to palette 9
    QVERIFY(windowtest::WriteFile(Path("a.png"), PaletteRow(0, 15, kExtra)));
    form_->OpenFile(Path("a.png"));
    QCOMPARE(form_->ColourItems->index(15).data().toString(), Entry(kExtra, 15));
    Remap(3, 7);

    // Without palette 0 the extra colour is the 15th entry: its nearest index now.
    QVERIFY(windowtest::WriteFile(Path("a.png"), PaletteRow(1, 14, kExtra)));
    Still(clock_);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 15);
    QCOMPARE(form_->ColourItems->index(2).data().toString().right(4), QStringLiteral(" - 7"));
    QCOMPARE(form_->ColourItems->index(14).data().toString(), Entry(kExtra, Nearest(kExtra)));
    QCOMPARE(form_->ColourList->ItemIndex(), 2);
    Shows(0xB9D6FF, 7);
}

void TestReload::paneAndListKeepTheirScroll_data() {
    QTest::addColumn<bool>("taller");
    // One row's code changes: the pane rewrites that line.
    QTest::newRow("a row changed") << false;
    // A row more: the pane takes its text whole.
    QTest::newRow("a row added") << true;
}

void TestReload::paneAndListKeepTheirScroll() {
    QFETCH(bool, taller);
    QVERIFY(windowtest::WriteFile(Path("a.png"), TallPicture(300)));
    form_->OpenFile(Path("a.png"));
    QCOMPARE(form_->ColourItems->rowCount(), 300);
    QScrollBar* pane = form_->Lines->verticalScrollBar();
    QScrollBar* list = form_->ColourList->verticalScrollBar();
    // The list lays its rows out once the loop runs.
    QTRY_VERIFY(list->maximum() > 100);
    pane->setValue(150);
    list->setValue(100);
    QCOMPARE(pane->value(), 150);
    QCOMPARE(list->value(), 100);

    QVERIFY(windowtest::WriteFile(Path("a.png"), TallPicture(taller ? 301 : 300, !taller)));
    Still(clock_);
    const TColor first = taller ? 0 : vantile::MakeColour(0xAB, 0xCD, 0xEF);
    QTRY_VERIFY(form_->Image1->GetPicture().Height() == (taller ? 301 : 300) &&
                form_->ColourItems->Map().EntryColour(0) == first);
    QCOMPARE(pane->value(), 150);
    QCOMPARE(list->value(), 100);
    QTest::qWait(50);
    QCOMPARE(pane->value(), 150);
    QCOMPARE(list->value(), 100);
}

void TestReload::loadsByTheChooserStartFresh() {
    form_->OpenFile(Path("a.png"));
    Remap(1, 10);
    windowtest::ModalScript script({windowtest::Choose(Path("a.png"))});
    QTest::mouseClick(form_->PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(script.Remaining(), 0);
    QCOMPARE(Entries(), QStringList({Entry(kRed, 14), Entry(kWhite, 0), Entry(kBlack, 15)}));
    QVERIFY(form_->Remaps().All().empty());

    // Watched still, with nothing of the old re-map.
    QVERIFY(windowtest::WriteFile(Path("a.png"), PictureAGreen()));
    Still(clock_);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 4);
    QCOMPARE(form_->ColourItems->index(1).data().toString(), Entry(kWhite, 0));
}

void TestReload::freshLoadsStartAtTheTop_data() {
    QTest::addColumn<bool>("by_chooser");
    QTest::newRow("Load") << true;
    QTest::newRow("a drop or the command line") << false;
}

void TestReload::freshLoadsStartAtTheTop() {
    QFETCH(bool, by_chooser);
    QVERIFY(windowtest::WriteFile(Path("a.png"), TallPicture(3000)));
    QVERIFY(windowtest::WriteFile(Path("b.png"), TallPicture(3000, true)));
    form_->OpenFile(Path("a.png"));
    QScrollBar* pane = form_->Lines->verticalScrollBar();
    QScrollBar* list = form_->ColourList->verticalScrollBar();
    QTRY_VERIFY(list->maximum() > 1000);
    ClickEntry(2990);
    QVERIFY(list->value() > 1000);
    pane->setValue(pane->maximum());

    if (by_chooser) {
        windowtest::ModalScript script({windowtest::Choose(Path("b.png"))});
        QTest::mouseClick(form_->PngSpeedButton1, Qt::LeftButton);
        QCOMPARE(script.Remaining(), 0);
    } else {
        form_->OpenFile(Path("b.png"));
    }
    QCOMPARE(form_->LoadedFile(), Path("b.png"));
    QCOMPARE(form_->ColourList->ItemIndex(), -1);
    QCOMPARE(list->value(), 0);
    QCOMPARE(pane->value(), 0);
    QTest::qWait(50);
    QCOMPARE(list->value(), 0);
    QCOMPARE(pane->value(), 0);
    // A click where the first entry shows selects the first entry, and a swatch re-maps it.
    QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {}, QPoint(10, 3));
    QCOMPARE(form_->ColourList->ItemIndex(), 0);
    QTest::mouseClick(form_->Swatch(3), Qt::LeftButton);
    QCOMPARE(form_->ColourItems->index(0).data().toString(), Entry(0xABCDEF, 3));
}

void TestReload::selectedEntryStaysInView() {
    QVERIFY(windowtest::WriteFile(Path("a.png"), TallPicture(300)));
    form_->OpenFile(Path("a.png"));
    QTRY_VERIFY(form_->ColourList->verticalScrollBar()->maximum() > 100);
    ClickEntry(0);
    QCOMPARE(form_->ColourList->verticalScrollBar()->value(), 0);
    // Row 0's colour is row 250's after the save: far below the rows in view.
    QVERIFY(windowtest::WriteFile(Path("a.png"), RotatedTallPicture(300, 50)));
    Still(clock_);
    QTRY_COMPARE(form_->ColourList->ItemIndex(), 250);
    const QRect shown = form_->ColourList->visualRect(form_->ColourItems->index(250));
    QVERIFY2(form_->ColourList->viewport()->rect().contains(shown),
             qPrintable(QStringLiteral("row 250 at y %1, the list shows 0 to %2")
                            .arg(shown.top())
                            .arg(form_->ColourList->viewport()->height())));
    // Only as far as needed: the rows the user saw stay as near as they can.
    QTest::qWait(50);
    QVERIFY(form_->ColourList->viewport()->rect().contains(form_->ColourList->visualRect(form_->ColourItems->index(250))));
}

void TestReload::folderRenamedAwayAndMadeAgain() {
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(windowtest::WriteFile(Path("sub/a.png"), windowtest::PictureA()));
    form_->OpenFile(Path("sub/a.png"));
    QCOMPARE(form_->ColourItems->rowCount(), 3);
    QVERIFY(QDir(dir_.path()).rename(QStringLiteral("sub"), QStringLiteral("sub-old")));
    QVERIFY(clock_.ChangeSeen());
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(windowtest::WriteFile(Path("sub/a.png"), PictureAGreen()));
    Still(clock_);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 4);
    // Watched again from then on: a save in place is seen too.
    QVERIFY(windowtest::WriteFile(Path("sub/a.png"), windowtest::PictureA()));
    Still(clock_);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 3);
}

void TestReload::noReloadWhileTheChooserIsOpen() {
    form_->OpenFile(Path("a.png"));
    int rows_meanwhile = -1;
    windowtest::ModalScript script({[&](QWidget* chooser) {
        QVERIFY(windowtest::WriteFile(Path("a.png"), PictureAGreen()));
        Still(clock_, vantile::FileWatch::kSettledMs + 500);
        rows_meanwhile = form_->ColourItems->rowCount();
        QTest::keyClick(chooser, Qt::Key_Escape);
    }});
    QTest::mouseClick(form_->PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(script.Remaining(), 0);
    QCOMPARE(rows_meanwhile, 3);
    // Postponed by a quiet time at each turn, so one more is enough.
    clock_.Advance(vantile::FileWatch::kQuietMs);
    QTRY_COMPARE(form_->ColourItems->rowCount(), 4);
}

void TestReload::theProgramWaitsOnQTimersOfItsTimes() {
    static_assert(vantile::FileWatch::kQuietMs == 500 && vantile::FileWatch::kSettledMs == 1000);
    // A watch as the window makes it, not on the test clock.
    vantile::FileWatch watch;
    const QList<QTimer*> timers = watch.findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(timers.size(), 2);
    const auto active = [&] {
        QList<QTimer*> running;
        for (QTimer* timer : timers)
            if (timer->isActive()) running.append(timer);
        return running;
    };
    const QByteArray path = QFile::encodeName(Path("a.png"));
    watch.Follow(path, vantile::StampOf(path));
    QVERIFY(active().isEmpty());
    QVERIFY(windowtest::WriteFile(Path("a.png"), PictureAGreen()));
    QTRY_COMPARE(active().size(), 1);
    QTimer* const quiet = active().at(0);
    QVERIFY(quiet->isSingleShot());
    QCOMPARE(quiet->interval(), vantile::FileWatch::kQuietMs);
    // The settled wait runs from the failed reload, a quiet time after the write.
    watch.ReloadFailed();
    QCOMPARE(active().size(), 2);
    QTimer* const settled = timers.at(timers.at(0) == quiet ? 1 : 0);
    QVERIFY(settled->isSingleShot());
    QCOMPARE(settled->interval(), vantile::FileWatch::kSettledMs - vantile::FileWatch::kQuietMs);
}

VANTILE_QTEST_MAIN(TestReload)
#include "tst_reload.moc"
