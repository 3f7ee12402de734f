// The picture chooser: its filter rows, its preview, and what it remembers between loads.
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "app/controls/speed_button.h"
#include "app/form_main.h"
#include "app/no_settings.h"
#include "app/routes/open_picture_dialog.h"
#include "qt_test_main.h"
#include "window_script.h"

using vantile::PictureFileDialog;

namespace {
// Tests use this order as row numbers: kLabels.at(4) must be the Enhanced Metafiles row that four
// Down keys reach from row 0. settings() compares the whole list, so a label added, moved or
// reworded in the dialog has to change here too.
const QStringList kLabels{"All (*.png;*.bmp;*.ico;*.emf;*.wmf)", "Portable Network Graphics (*.png)",
                          "Bitmaps (*.bmp)", "Icons (*.ico)", "Enhanced Metafiles (*.emf)", "Metafiles (*.wmf)"};

// The names the dialog's file list shows for its folder.
QStringList Listed(QFileDialog* dialog) {
    // "listView" is the object name Qt gives the list inside its own widget-based file dialog. A
    // native dialog has no such child, so the lookups by name in these tests hold only while
    // settings() finds DontUseNativeDialog set.
    auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    QStringList names;
    // Rows are counted under the root index because the model covers the file system as a tree;
    // without that parent the top level would be read instead of the folder on show.
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
    // Sorting makes the result independent of the view's own order, so expected lists are written
    // in alphabetical order.
    names.sort();
    return names;
}

// Clicks `name` in the dialog's file list once the folder has been read.
void Highlight(QFileDialog* dialog, const QString& name) {
    auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    // The folder is read in the background, so the name may not be there yet. If it never turns
    // up, the macro records a failure and returns from this helper only; the calling test carries
    // on without a click.
    QTRY_VERIFY(Listed(dialog).contains(name));
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        // The index must be looked up under the same root as the row count. Its visualRect is in
        // viewport coordinates, which is why the click goes to the viewport and not to the view
        // itself.
        const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
        if (index.data().toString() == name)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
}

QComboBox* FilterCombo(QFileDialog* dialog) { return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")); }
}  // namespace

// Q_OBJECT in a .cpp file is why the moc output is included at the end. Qt Test runs the private
// slots as tests, and a slot ending in _data fills the table for the slot of the same name without
// that ending.
class TestPictureDialog : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the others, and a failure here keeps them from running,
    // so they can count on the sample files.
    void initTestCase();
    void settings();
    void rowsFilterByTheirPatterns_data();
    void rowsFilterByTheirPatterns();
    void previewOfTheHighlightedFile_data();
    void previewOfTheHighlightedFile();
    void previewFollowsTheHighlightOfATypedName();
    void highlightedFileComesIntoView();
    void remembersNameAndRowAfterAFailedLoad();
    void firstClickAfterATypedNameReachesTheWindow();
    void madeOnceTheWindowIsActive();
    void reopenedChooserPreviewsTheRememberedFile_data();
    void reopenedChooserPreviewsTheRememberedFile();
    void opensWideEnoughForEveryColumn();
    void keepsNoSettingsBetweenRuns();

private:
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }
    // One folder serves all the tests and goes away with the test object. Only initTestCase writes
    // files to it; a test that needs other files makes its own folder, as the listings compared
    // here name every file that a filter row matches.
    QTemporaryDir dir_;
};

void TestPictureDialog::initTestCase() {
    QVERIFY(dir_.isValid());
    // The factor x * 16 + y differs for each pixel, as y stays below 10, and its largest value, 15
    // * 16 + 9 = 249, times 0x010203 still fits in 24 bits. The picture so has 160 different
    // colours, the count that firstClickAfterATypedNameReachesTheWindow expects in the colour
    // list.
    QVERIFY(windowtest::WriteFile(Path("a.png"), pngtest::MakePng(pngtest::RgbImage(16, 10, [](auto x, auto y) {
        return (x * 16 + y) * 0x010203u;
    }))));
    // The sizes 16x10, 4x3 and 16x16 all differ, so a caption alone tells which picture is being
    // previewed.
    QVERIFY(QImage(4, 3, QImage::Format_RGB32).save(Path("b.bmp"), "BMP"));
    QVERIFY(QImage(16, 16, QImage::Format_ARGB32).save(Path("c.ico"), "ICO"));
    // Three bytes are enough for files that only need a name to be listed. broken.png passes the
    // PNG filter but holds no picture, and f.txt matches none of the filter rows.
    for (const char* name : {"d.emf", "e.wmf", "f.txt", "broken.png"}) QVERIFY(windowtest::WriteFile(Path(name), {1, 2, 3}));
}

void TestPictureDialog::settings() {
    PictureFileDialog dialog;
    QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);  // a typed name of no file is accepted
    QVERIFY(dialog.isSizeGripEnabled());
    QVERIFY(dialog.findChildren<QCheckBox*>().isEmpty());  // no read-only box
    QStringList shown;
    for (int i = 0; i < FilterCombo(&dialog)->count(); ++i) shown.append(FilterCombo(&dialog)->itemText(i));
    QCOMPARE(shown, kLabels);
    QCOMPARE(FilterCombo(&dialog)->currentIndex(), 0);
    // FilterRow() counts from 0 like the combo box, so the two can be compared directly.
    QCOMPARE(dialog.FilterRow(), 0);
}

void TestPictureDialog::rowsFilterByTheirPatterns_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("listed");
    // f.txt is left out even here: the first row shows every picture type, not every file.
    QTest::newRow("All") << 0
                         << QStringList{"a.png", "b.bmp", "broken.png", "c.ico", "d.emf", "e.wmf"};
    QTest::newRow("Portable Network Graphics") << 1 << QStringList{"a.png", "broken.png"};
    QTest::newRow("Bitmaps") << 2 << QStringList{"b.bmp"};
    QTest::newRow("Icons") << 3 << QStringList{"c.ico"};
    QTest::newRow("Enhanced Metafiles") << 4 << QStringList{"d.emf"};
    QTest::newRow("Metafiles") << 5 << QStringList{"e.wmf"};
}

void TestPictureDialog::rowsFilterByTheirPatterns() {
    QFETCH(int, row);
    QFETCH(QStringList, listed);
    PictureFileDialog dialog;
    dialog.setDirectory(dir_.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Each Down key moves one row on from row 0, so row 3 takes three. A key press makes the combo
    // box emit activated, as a person's choice does; setCurrentIndex would not.
    for (int i = 0; i < row; ++i) QTest::keyClick(FilterCombo(&dialog), Qt::Key_Down);
    QCOMPARE(FilterCombo(&dialog)->currentText(), kLabels.at(row));
    QTRY_COMPARE(Listed(&dialog), listed);
}

void TestPictureDialog::previewOfTheHighlightedFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The caption of a readable picture starts with a space and gives width before height.
    // "Picture:" is the caption when there is nothing to show, and the test takes its other
    // expectations from that difference.
    QTest::newRow("PNG") << "a.png" << " (16x10)";
    QTest::newRow("bitmap") << "b.bmp" << " (4x3)";
    QTest::newRow("icon") << "c.ico" << " (16x16)";
    QTest::newRow("a PNG name without a picture") << "broken.png" << "Picture:";
    QTest::newRow("metafile, which Qt does not read") << "d.emf" << "Picture:";
}

void TestPictureDialog::previewOfTheHighlightedFile() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    PictureFileDialog dialog;
    dialog.setDirectory(dir_.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    Highlight(&dialog, name);
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("PictureLabel"));
    auto* pane = dialog.findChild<QLabel*>(QStringLiteral("PicturePane"));
    auto* button = dialog.findChild<QToolButton*>(QStringLiteral("PreviewButton"));
    // Only the caption is waited for. The pane and the button are compared straight after it, so
    // the dialog has to update all three together.
    QTRY_COMPARE(label->text(), caption);
    QCOMPARE(button->toolTip(), QStringLiteral("Preview"));
    // For " (4x3)" this is true: the pane has a pixmap and no text, and the button is enabled. For
    // "Picture:" it is false: the pane says "(None)", has no pixmap, and the button is disabled.
    const bool shown = caption != QLatin1String("Picture:");
    QCOMPARE(pane->text(), shown ? QString() : QStringLiteral("(None)"));
    QCOMPARE(!pane->pixmap().isNull(), shown);
    QCOMPARE(button->isEnabled(), shown);
    if (!shown) return;
    // The larger view opens modally with the picture.
    bool larger = false;
    // The script has to be in place before the click, because the click does not return while the
    // modal view is open. Its step closes the view with Escape, and Remaining() is 0 once the step
    // has been used.
    windowtest::ModalScript script({[&larger](QWidget* view) {
        const QList<QLabel*> labels = view->findChildren<QLabel*>();
        larger = !labels.isEmpty() && !labels.first()->pixmap().isNull();
        QTest::keyClick(view, Qt::Key_Escape);
    }});
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(script.Remaining(), 0);
    QVERIFY(larger);
}

// Typing a name highlights its file in the list; the preview goes with the highlight.
void TestPictureDialog::previewFollowsTheHighlightOfATypedName() {
    PictureFileDialog dialog;
    dialog.setDirectory(dir_.path());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Starting from a highlighted file means that the first typed name has to replace a highlight,
    // not just set one.
    Highlight(&dialog, QStringLiteral("a.png"));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("PictureLabel"));
    QTRY_COMPARE(label->text(), QStringLiteral(" (16x10)"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    // selectedRows() gives one index in the first column for each selected row, so a file counts
    // once and its text is its name.
    const auto highlighted = [list] {
        QStringList names;
        for (const QModelIndex& row : list->selectionModel()->selectedRows()) names.append(row.data().toString());
        return names;
    };
    struct Typed {
        QString name;
        QStringList highlight;
        QString caption;
    };
    // Typed as a person types, into the box with the focus: the list then lets go of
    // the file highlighted before.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    // The order matters: none.png must clear both the highlight and the preview left by c.ico, and
    // the full path of a.png must then bring them back from nothing.
    for (const Typed& typed : {Typed{"b.bmp", {"b.bmp"}, " (4x3)"}, Typed{"c.ico", {"c.ico"}, " (16x16)"},
                               Typed{"none.png", {}, "Picture:"}, Typed{Path("a.png"), {"a.png"}, " (16x10)"}}) {
        edit->clear();
        QTest::keyClicks(edit, typed.name);
        // The list may take a moment to follow the keys, but the caption is compared without a
        // wait, so it must already match when the highlight changes.
        QTRY_COMPARE(highlighted(), typed.highlight);
        QCOMPARE(label->text(), typed.caption);
    }
}

// In a folder longer than the file list, the file that a typed name highlights comes
// into view, as a click on it would leave it; so does the remembered file when the
// chooser opens again.
void TestPictureDialog::highlightedFileComesIntoView() {
    QTemporaryDir many;
    QVERIFY(many.isValid());
    // The number is padded to two digits, giving p00.png to p79.png, so that sorting by text is
    // also sorting by number and p79.png comes last.
    for (int i = 0; i < 80; ++i)
        QVERIFY(windowtest::WriteFile(many.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'))), {1}));
    const QString last = QStringLiteral("p79.png");
    // Sorted by name once read, the last file lies below the list's end.
    const auto sorted = [last](QTreeView* tree) {
        // Row 79 exists only when all 80 files are in, and holds p79.png only when they are
        // sorted. Before that the index is invalid and its text empty, so this one comparison
        // waits for both.
        QTRY_COMPARE_WITH_TIMEOUT(tree->model()->index(79, 0, tree->rootIndex()).data().toString(), last, 30000);
    };
    const auto in_view = [](QTreeView* tree) {
        QTRY_COMPARE(tree->selectionModel()->selectedRows().size(), 1);
        const QModelIndex row = tree->selectionModel()->selectedRows().constFirst();
        // The whole row has to lie inside the viewport; a row cut off at the bottom edge does not
        // pass.
        QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(row)));
    };
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // A check that fails inside a step returns from that lambda, not from the test. Each flag is
    // set after the step's own checks, so the test can tell that the step got that far.
    bool typed = false, remembered = false;
    QString box;  // the files are no pictures
    // Two steps are queued because two modal windows follow one another: the chooser, then the
    // message box for a file that cannot be loaded. ReadBox deals with the second.
    windowtest::ModalScript first({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        dialog->setDirectory(many.path());
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        sorted(tree);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        edit->clear();
        QTest::keyClicks(edit, last);
        in_view(tree);
        typed = true;
        // Chosen from another folder by its full name: the next time the chooser reads
        // the file's folder anew.
        dialog->setDirectory(dir_.path());
        QTRY_VERIFY(Listed(dialog).contains(QStringLiteral("a.png")));
        edit->clear();
        QTest::keyClicks(edit, many.filePath(last));
        QTest::keyClick(edit, Qt::Key_Return);
    }, windowtest::ReadBox(&box)});
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(first.Remaining(), 0);
    QVERIFY(typed);
    windowtest::ModalScript second({[&](QWidget* modal) {
        auto* tree = modal->findChild<QTreeView*>(QStringLiteral("treeView"));
        QCOMPARE(qobject_cast<QFileDialog*>(modal)->directory().absolutePath(), QDir(many.path()).absolutePath());
        sorted(tree);
        in_view(tree);
        remembered = true;
        QTest::keyClick(modal, Qt::Key_Escape);
    }});
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(second.Remaining(), 0);
    QVERIFY(remembered);
}

// The second Load offers the failed name and the row chosen with it.
void TestPictureDialog::remembersNameAndRowAfterAFailedLoad() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QString missing = Path("none.png");
    // -1 is no valid row, so a step that never ran cannot pass for the expected row 0.
    int first_row = -1;
    QString box;
    windowtest::ModalScript first({[&](QWidget* modal) {
                                       auto* dialog = qobject_cast<QFileDialog*>(modal);
                                       first_row = FilterCombo(dialog)->currentIndex();
                                       // The row is changed before the name is chosen, since
                                       // choosing closes the dialog. One Down from row 0 gives the
                                       // row 1 expected the second time.
                                       QTest::keyClick(FilterCombo(dialog), Qt::Key_Down);
                                       windowtest::Choose(missing)(modal);
                                   },
                                   windowtest::ReadBox(&box)});
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(first.Remaining(), 0);
    QCOMPARE(first_row, 0);
    QCOMPARE(box, "Cannot open file " + missing + ".");
    QTRY_COMPARE(QApplication::focusWidget(), form.ColourList);

    QString offered, folder;
    int row = -1;
    windowtest::ModalScript second({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        offered = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        folder = dialog->directory().absolutePath();
        row = FilterCombo(dialog)->currentIndex();
        QTest::keyClick(modal, Qt::Key_Escape);
    }});
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(second.Remaining(), 0);
    // The name was given with its full path but is offered without it; the folder is checked
    // separately through directory().
    QCOMPARE(offered, QStringLiteral("none.png"));
    QCOMPARE(folder, QDir(dir_.path()).absolutePath());
    QCOMPARE(row, 1);
    QCOMPARE(form.ColourItems->rowCount(), 0);
}

// The name box completes as the path is typed; Enter must take its list away with the chooser.
void TestPictureDialog::firstClickAfterATypedNameReachesTheWindow() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    bool completing = false;
    windowtest::ModalScript script({[&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTRY_VERIFY(!Listed(qobject_cast<QFileDialog*>(modal)).isEmpty());
        QTRY_VERIFY(edit->hasFocus());  // where a person's keys go
        edit->clear();
        QTest::keyClicks(edit, Path("a.png"));
        // Without an open completion list, Enter would have nothing to take away and the checks
        // after the chooser would prove nothing.
        QTRY_VERIFY(edit->completer()->popup()->isVisible());
        completing = true;
        QTest::keyClick(edit, Qt::Key_Return);
    }});
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(script.Remaining(), 0);
    QVERIFY(completing);
    // One row for each of the 160 colours of a.png, which shows that the load went through before
    // the click is tried.
    QCOMPARE(form.ColourItems->rowCount(), 160);
    QTest::qWait(100);  // the folder is still being read in the background
    // A popup still open would take the next mouse click for itself, and the colour list would not
    // get it.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    const QRect entry = form.ColourList->visualRect(form.ColourItems->index(1));
    QTest::mouseClick(form.ColourList->viewport(), Qt::LeftButton, {}, entry.center());
    QCOMPARE(form.ColourList->ItemIndex(), 1);
}

// The window's start does not wait for the chooser; a name it is given before is the one it offers.
void TestPictureDialog::madeOnceTheWindowIsActive() {
    TForm1 form;
    // The dot reaches the holder, which keeps the name while no dialog exists; the arrow used
    // further down reaches the dialog itself.
    form.OpenPictureDialog.SetFileName(Path("a.png"));
    QVERIFY(!form.OpenPictureDialog.Made());
    QVERIFY(form.findChildren<QFileDialog*>().isEmpty());
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTRY_VERIFY(form.OpenPictureDialog.Made());
    // Exactly one dialog, and a child of the form, so it is destroyed along with the window.
    QCOMPARE(form.findChildren<QFileDialog*>().size(), 1);
    QCOMPARE(form.OpenPictureDialog->parentWidget(), &form);
    QVERIFY(!form.OpenPictureDialog->isVisible());
    QCOMPARE(form.OpenPictureDialog->FileName(), Path("a.png"));
}

void TestPictureDialog::reopenedChooserPreviewsTheRememberedFile_data() {
    QTest::addColumn<int>("cancelled");
    QTest::newRow("the next time") << 0;
    // The name box then holds the name it was given the time before.
    QTest::newRow("after a cancelled time") << 1;
}

void TestPictureDialog::reopenedChooserPreviewsTheRememberedFile() {
    QFETCH(int, cancelled);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    windowtest::ModalScript first({windowtest::Choose(Path("a.png"))});
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(first.Remaining(), 0);
    // Each round opens the chooser and cancels it, so the remembered name must outlast a visit
    // that chose nothing.
    for (int i = 0; i < cancelled; ++i) {
        windowtest::ModalScript cancel({windowtest::Cancel()});
        QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
        QCOMPARE(cancel.Remaining(), 0);
    }

    QStringList highlighted;
    QString caption;
    windowtest::ModalScript second({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        // The highlight may come only after the folder has been read, so the caption is not looked
        // at until a row is selected.
        QTRY_VERIFY(!list->selectionModel()->selectedRows().isEmpty());
        for (const QModelIndex& row : list->selectionModel()->selectedRows()) highlighted.append(row.data().toString());
        caption = dialog->findChild<QLabel*>(QStringLiteral("PictureLabel"))->text();
        QTest::keyClick(modal, Qt::Key_Escape);
    }});
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(second.Remaining(), 0);
    QCOMPARE(highlighted, QStringList{"a.png"});
    QCOMPARE(caption, QStringLiteral(" (16x10)"));
}

// Name, size, type and date each show whole beside the preview.
void TestPictureDialog::opensWideEnoughForEveryColumn() {
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.OpenPictureDialog->setDirectory(dir_.path());
    QStringList cut;
    QRect placed;
    windowtest::ModalScript script({[&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QTRY_VERIFY(!Listed(dialog).isEmpty());
        // The frame is measured while the dialog is open and includes the title bar and borders,
        // so the later check covers the window as placed on the screen.
        placed = dialog->frameGeometry();
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(tree->isVisible());
        const QHeaderView* header = tree->header();
        QCOMPARE(header->count(), 4);
        for (int column = 0; column < header->count(); ++column) {
            const QString title = tree->model()->headerData(column, Qt::Horizontal).toString();
            const int left = header->sectionViewportPosition(column);
            // A column is whole if it is visible, lies between the viewport's edges, and is wide
            // enough for its title and its contents. At left 300 and size 120 in a viewport 400
            // wide it ends at 420 and counts as cut. The cast is needed because QTreeView makes
            // sizeHintForColumn protected, while the base class has it public.
            const bool whole = !header->isSectionHidden(column) && left >= 0 &&
                               left + header->sectionSize(column) <= tree->viewport()->width() &&
                               header->sectionSize(column) >= header->sectionSizeHint(column) &&
                               header->sectionSize(column) >=
                                   static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column);
            // Collecting titles instead of stopping at the first makes a failed comparison name
            // each column that was cut.
            if (!whole) cut.append(title);
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    }});
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
    QCOMPARE(script.Remaining(), 0);
    QCOMPARE(cut, QStringList());
    QVERIFY(form.screen()->availableGeometry().contains(placed));
}

// Qt's chooser keeps its folder, history and column widths in the user's settings unless
// the program points them nowhere.
void TestPictureDialog::keepsNoSettingsBetweenRuns() {
    vantile::KeepNoSettings();
    {
        TForm1 form;  // its chooser saves its state when the window goes
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        windowtest::ModalScript script({[&](QWidget* modal) {
            qobject_cast<QFileDialog*>(modal)->setDirectory(dir_.path());
            QTest::keyClick(modal, Qt::Key_Escape);
        }});
        QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
        QCOMPARE(script.Remaining(), 0);
    }
    // Opened only after the block above has destroyed the form, so that it sees anything the
    // chooser saved on its way out. "QtProject" is the organisation name under which Qt stores its
    // file dialog's state.
    QSettings qt_own(QSettings::UserScope, QStringLiteral("QtProject"));
    QVERIFY(qt_own.allKeys().isEmpty());
    QVERIFY(!QFileInfo::exists(qt_own.fileName()));
}

VANTILE_QTEST_MAIN(TestPictureDialog)
#include "tst_picture_dialog.moc"
