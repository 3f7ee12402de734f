/*
 * Drives a real ListBox window with mouse, keyboard and program calls, and checks which entry it
 * ends on, when it signals and what it paints. The early tests state fixed results for the small
 * colour list that init() puts into the model; cleanup() takes list and model away together, so
 * the tests share no state. The last test drops that window, plays the same gestures first on a
 * plain QListView and then on a ListBox, and compares the recorded steps, pixels included.
 */
#include <QListView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "qt_test_main.h"

using vantile::ColourListModel;
using vantile::ListBox;

class TestListBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entryTextsAndRowHeight();
    void userChangesAreSignalled();
    void programChangesAreNot();
    void remapKeepsPositionAndSelection();
    void remapRedrawsThatRowInPlace();
    void failedResetStillEnds();
    void firstArrowSelectsFirstEntry();
    void userCannotClearTheSelection_data();
    void userCannotClearTheSelection();
    void behavesAsAListView_data();
    void behavesAsAListView();

private:
    std::unique_ptr<ListBox> list_;
    // A child of list_, which deletes it, so this pointer is stale as soon as list_ is reset.
    ColourListModel* model_ = nullptr;
};

void TestListBox::init() {
    list_ = std::make_unique<ListBox>();
    // The 13 reappears as the row height that entryTextsAndRowHeight() expects. Four rows take 52
    // of the box's 201 pixels, which leaves room for gestures below the last entry.
    model_ = new ColourListModel(13, list_.get());
    list_->setModel(model_);
    list_->resize(193, 201);
    model_->Reset([](vantile::ColourMap& map) {
        for (vantile::TColor c : {0x0000FFu, 0xFFFFFFu, 0x000000u, 0x3C2B1Au}) map.AddColour(c);
    });
    list_->show();
    QVERIFY(QTest::qWaitForWindowActive(list_.get()));
}

void TestListBox::cleanup() { list_.reset(); }

void TestListBox::entryTextsAndRowHeight() {
    QCOMPARE(model_->rowCount(), 4);
    QCOMPARE(model_->index(0).data().toString(), QStringLiteral("0000FF - 14"));
    QCOMPARE(model_->index(3).data().toString(), QStringLiteral("3C2B1A - 15"));  // nearest is 15
    QCOMPARE(list_->visualRect(model_->index(1)).top(), 13);
    QCOMPARE(list_->visualRect(model_->index(1)).height(), 13);
    QCOMPARE(list_->ItemIndex(), -1);
}

// Each user move must signal once: the click makes 1, Down makes 2, and the two Ups from entry 2
// through 1 to 0 make 4.
void TestListBox::userChangesAreSignalled() {
    QSignalSpy spy(list_.get(), &ListBox::UserSelectionChanged);
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, list_->visualRect(model_->index(1)).center());
    QCOMPARE(list_->ItemIndex(), 1);
    QCOMPARE(spy.count(), 1);
    QTest::keyClick(list_.get(), Qt::Key_Down);
    QCOMPARE(list_->ItemIndex(), 2);
    QCOMPARE(spy.count(), 2);
    QTest::keyClick(list_.get(), Qt::Key_Up);
    QTest::keyClick(list_.get(), Qt::Key_Up);
    QCOMPARE(list_->ItemIndex(), 0);
    QCOMPARE(spy.count(), 4);
}

void TestListBox::programChangesAreNot() {
    QSignalSpy spy(list_.get(), &ListBox::UserSelectionChanged);
    list_->SetItemIndex(2);
    QCOMPARE(list_->ItemIndex(), 2);
    list_->SetItemIndex(-1);
    QCOMPARE(list_->ItemIndex(), -1);
    // An entry is selected again first, so that the -1 after the reset comes from emptying the map
    // and not from the call before it.
    list_->SetItemIndex(3);
    model_->Reset([](vantile::ColourMap& map) { map.Clear(); });
    QCOMPARE(list_->ItemIndex(), -1);
    QCOMPARE(spy.count(), 0);
}

void TestListBox::remapKeepsPositionAndSelection() {
    list_->SetItemIndex(3);
    QSignalSpy spy(list_.get(), &ListBox::UserSelectionChanged);
    model_->RemapEntry(3, 10);
    QCOMPARE(model_->index(3).data().toString(), QStringLiteral("3C2B1A - 10"));
    QCOMPARE(list_->ItemIndex(), 3);
    QCOMPARE(spy.count(), 0);
}

// The region each paint of a widget covered.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// Scrolled into a long list, a re-map draws its row anew, with its new text, and leaves
// the rows and the scroll position where they were.
void TestListBox::remapRedrawsThatRowInPlace() {
    model_->Reset([](vantile::ColourMap& map) {
        for (vantile::TColor c = 0; c < 1000; ++c) map.AddColour(c * 0x010101u);
    });
    list_->scrollTo(model_->index(900), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const int scrolled = list_->verticalScrollBar()->value();
    const QRect row = list_->visualRect(model_->index(902));
    const QImage before = list_->viewport()->grab().toImage();
    // Made after the first grab and read before the second, because grab() itself sends paint
    // events to the widget.
    PaintSpy spy(list_->viewport());
    model_->RemapEntry(902, 3);
    QCoreApplication::processEvents();
    QVERIFY(spy.painted.contains(row));
    QCOMPARE(list_->verticalScrollBar()->value(), scrolled);
    QCOMPARE(list_->visualRect(model_->index(902)), row);
    const QImage after = list_->viewport()->grab().toImage();
    QVERIFY(before.copy(row) != after.copy(row));
    // Putting the old row back into the new picture must give the old picture exactly, which shows
    // that no pixel outside the row changed.
    QImage others = after;
    QPainter(&others).drawImage(row.topLeft(), before.copy(row));
    QCOMPARE(others, before);
}

// The callback changes the map and then throws. The exception has to reach the caller, and the
// model must show what the callback had done by then: one entry instead of four.
void TestListBox::failedResetStillEnds() {
    try {
        model_->Reset([](vantile::ColourMap& map) {
            map.Clear();
            map.AddColour(0x123456);
            throw std::runtime_error("stop");
        });
        QFAIL("the failure must come through");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(list_->model()->rowCount(), 1);
    QCOMPARE(model_->index(0).data().toString(), QString::fromStdString(model_->Map().EntryText(0)));
}

void TestListBox::firstArrowSelectsFirstEntry() {
    // With nothing selected, Down selects entry 0 (not 1): after a reset the list
    // takes the focus again, and after the program clears the selection.
    list_->clearFocus();
    // The list is refilled without the focus, so that taking it afterwards is a separate step. A
    // plain item view with no current entry makes the first one current when it gains the focus,
    // without selecting it, and Down would then go to entry 1.
    model_->Reset([](vantile::ColourMap& map) {
        for (vantile::TColor c : {0x111111u, 0x222222u, 0x333333u}) map.AddColour(c);
    });
    list_->setFocus();
    QTest::keyClick(list_.get(), Qt::Key_Down);
    QCOMPARE(list_->ItemIndex(), 0);

    // Moves on to entry 1, so a list that remembered its old place after the clearing would answer
    // the last Down with 2, not 0.
    QTest::keyClick(list_.get(), Qt::Key_Down);
    list_->SetItemIndex(-1);
    QTest::keyClick(list_.get(), Qt::Key_Down);
    QCOMPARE(list_->ItemIndex(), 0);
}

enum class Gesture { ClickBelowLastEntry, CtrlClickSelected, CtrlSpaceOnSelected, DragBelowLastEntry };
Q_DECLARE_METATYPE(Gesture)

// A single-selection list box keeps its entry: the indicators show it and the swatches act on it.
void TestListBox::userCannotClearTheSelection_data() {
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<int>("selected");  // before the gesture; -1: none
    QTest::newRow("click below the last entry") << Gesture::ClickBelowLastEntry << 2;
    QTest::newRow("click below the last entry, none selected") << Gesture::ClickBelowLastEntry << -1;
    QTest::newRow("Ctrl+click on the selected entry") << Gesture::CtrlClickSelected << 2;
    QTest::newRow("Ctrl+Space on the selected entry") << Gesture::CtrlSpaceOnSelected << 2;
    QTest::newRow("drag from the selected entry to below the last") << Gesture::DragBelowLastEntry << 2;
}

void TestListBox::userCannotClearTheSelection() {
    QFETCH(Gesture, gesture);
    QFETCH(int, selected);
    QWidget* viewport = list_->viewport();
    // Entry 2 covers y 26 to 38 and entry 3 ends at 51, so the point below lies at 51 + 40 = 91,
    // clear of the entries but still in the viewport.
    const QPoint entry = list_->visualRect(model_->index(2)).center();
    const QPoint below(entry.x(), list_->visualRect(model_->index(3)).bottom() + 40);
    QVERIFY(below.y() < viewport->height());
    if (selected >= 0) QTest::mouseClick(viewport, Qt::LeftButton, {}, entry);
    QCOMPARE(list_->ItemIndex(), selected);
    QSignalSpy spy(list_.get(), &ListBox::UserSelectionChanged);
    switch (gesture) {
        case Gesture::ClickBelowLastEntry: QTest::mouseClick(viewport, Qt::LeftButton, {}, below); break;
        case Gesture::CtrlClickSelected: QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, entry); break;
        case Gesture::CtrlSpaceOnSelected: QTest::keyClick(list_.get(), Qt::Key_Space, Qt::ControlModifier); break;
        case Gesture::DragBelowLastEntry:
            QTest::mousePress(viewport, Qt::LeftButton, {}, entry);
            QTest::mouseMove(viewport, below);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
            break;
    }
    QCOMPARE(list_->ItemIndex(), selected);
    QCOMPARE(spy.count(), 0);
    // The keys still go on from the entry.
    QTest::keyClick(list_.get(), Qt::Key_Up);
    QCOMPARE(list_->ItemIndex(), selected < 0 ? 0 : selected - 1);
}

namespace {

// What a view shows and where it stands after one gesture.
struct Step {
    // Rows, with -1 for none. The two are kept apart because a view can have a current entry that
    // is not selected.
    int current;
    int selected;
    int scrolled;
    int scroll_range;
    int page;
    QImage look;
};

// Two steps with a scroll_range of 0 still match with pages of 4 and 15; with any other range the
// pages must agree.
bool operator==(const Step& a, const Step& b) {
    // The page step of a scroll bar that is not shown does not matter.
    return a.current == b.current && a.selected == b.selected && a.scrolled == b.scrolled &&
           a.scroll_range == b.scroll_range && (a.scroll_range == 0 || a.page == b.page) && a.look == b.look;
}

// A list view with rows of one size that keeps its selection as ListBox does.
class ReferenceList : public QListView {
public:
    ReferenceList() {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setUniformItemSizes(true);
    }
    void reset() override {
        QListView::reset();
        selectionModel()->clear();
        // Counts as setting the current entry, so the view does not make entry 0 current by itself
        // when it next gains the focus.
        setCurrentIndex(QModelIndex());
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override {
        // An event that falls on no entry, such as a click below the last one, leaves the
        // selection as it is.
        if (!index.isValid()) return QItemSelectionModel::NoUpdate;
        const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
        // With Ctrl on the selected entry the base class answers Deselect; that becomes no change,
        // so a selection can move but not go away.
        return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : command;
    }
};

char* toString(const Step& s) {
    return QTest::toString(QStringLiteral("current %1, selected %2, scrolled %3 of %4, page %5")
                               .arg(s.current).arg(s.selected).arg(s.scrolled).arg(s.scroll_range).arg(s.page));
}

// Runs `gestures` on `view` (entries 0..count-1, shown and focused) and records each step.
// A gesture is a key name, "click N" (entry N), "click below", "wheel down" or "wheel up".
QList<Step> Record(QAbstractItemView* view, int count, const QStringList& gestures, int height) {
    auto* model = new ColourListModel(13, view);
    view->setModel(model);
    // The window's frame and focus mark.
    const QString name = QString::fromLatin1(view->metaObject()->className()).replace(QLatin1String("::"), QLatin1String("--"));
    view->setStyleSheet(QStringLiteral("%1 { border: 2px groove palette(dark); } %1:focus { border-color: palette(highlight); }").arg(name));
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->resize(193, height);
    model->Reset([count](vantile::ColourMap& map) {
        for (int i = 0; i < count; ++i) map.AddColour(static_cast<vantile::TColor>(i * 0x010203));
    });
    view->show();
    view->activateWindow();
    view->setFocus();
    // An empty list tells the caller that the run did not take place; a completed one has one step
    // more than there are gestures.
    if (!QTest::qWaitForWindowActive(view)) return {};
    QList<Step> steps;
    auto record = [&] {
        // Layout, scrolling and painting may be put off to the event loop, so they are let finish
        // before the state is read.
        QCoreApplication::processEvents();
        const QModelIndexList selected = view->selectionModel()->selectedRows();
        const QScrollBar* bar = view->verticalScrollBar();
        steps.append({view->currentIndex().row(), selected.isEmpty() ? -1 : selected.first().row(), bar->value(),
                      bar->maximum(), bar->pageStep(), view->grab().toImage()});
    };
    record();
    for (const QString& gesture : gestures) {
        QWidget* viewport = view->viewport();
        if (gesture.startsWith(QLatin1String("click "))) {
            const QString what = gesture.mid(6);
            const QPoint at = what == QLatin1String("below")
                                  ? QPoint(20, viewport->height() - 2)
                                  : view->visualRect(model->index(what.toInt())).center();
            QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        } else if (gesture.startsWith(QLatin1String("wheel "))) {
            // 120 is one notch of an ordinary wheel; a negative value turns it towards the user,
            // which scrolls down.
            const int delta = gesture.endsWith(QLatin1String("down")) ? -120 : 120;
            const QPoint at(20, 20);
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        } else {
            QTest::keyClick(view, QKeySequence(gesture)[0].key());
        }
        record();
    }
    return steps;
}

}  // namespace

// Keys, clicks, the wheel, the scroll bar and every pixel, step by step as a list view
// with rows of one size gives them.
void TestListBox::behavesAsAListView_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("gestures");
    QTest::addColumn<int>("height");
    const QStringList paging{"Down", "PgDown", "PgDown", "Down", "PgUp", "End", "PgUp", "Up", "Home", "PgDown",
                             "Left", "Right", "Up", "wheel down", "wheel down", "click 20", "wheel up", "Space"};
    QTest::newRow("4 entries") << 4 << QStringList{"Up", "Down", "Down", "PgDown", "Home", "End", "Down",
                                                   "click 1", "click below", "Left", "Right", "PgUp", "wheel down"} << 201;
    QTest::newRow("15 entries, one short of the box") << 15 << paging << 201;
    // The 2 pixel border leaves 201 - 4 = 197 pixels: 15 rows fill 195 and the 16th gets the last
    // 2.
    QTest::newRow("16 entries, the last one cut") << 16 << paging << 201;
    QTest::newRow("17 entries") << 17 << paging << 201;
    QTest::newRow("1000 entries") << 1000 << paging + QStringList{"End", "Up", "wheel up", "click 3", "PgDown"} << 201;
    QTest::newRow("PgDown first, none selected") << 40 << QStringList{"PgDown", "PgDown", "End", "Home"} << 201;
    QTest::newRow("End first, none selected") << 40 << QStringList{"End", "PgUp"} << 201;
    // The wheel scrolls without moving the current entry, so the page keys after it start from an
    // entry that may be out of view.
    const QStringList browsing{"Down", "PgDown", "PgDown", "PgDown", "PgUp", "click 9", "PgDown", "wheel down",
                               "wheel down", "PgDown", "wheel down", "PgUp", "End", "PgUp", "PgUp", "click 7",
                               "PgDown", "Up", "PgUp", "PgUp"};
    QTest::newRow("1000 entries, paging after the wheel") << 1000 << browsing << 201;
    // Boxes that show 15 whole rows and none cut, down to one row.
    for (int height : {199, 198, 194, 190, 40, 30, 20})
        QTest::newRow(qPrintable(QStringLiteral("1000 entries, box %1 high").arg(height))) << 1000 << browsing << height;
    QTest::newRow("type-ahead") << 40 << QStringList{"0", "0", "F", "Down"} << 201;
}

void TestListBox::behavesAsAListView() {
    QFETCH(int, count);
    QFETCH(QStringList, gestures);
    QFETCH(int, height);
    // Closes the window from init() first, so it cannot hold the focus. model_ must not be used
    // from here on.
    list_.reset();
    ReferenceList reference;
    const QList<Step> expected = Record(&reference, count, gestures, height);
    // Hidden before the other window opens, so the ListBox can become the active window and take
    // the keys.
    reference.hide();
    ListBox list;
    const QList<Step> got = Record(&list, count, gestures, height);
    // Checked before the loop: two empty runs would otherwise agree without a single comparison.
    QCOMPARE(expected.size(), gestures.size() + 1);
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        if (!(got.at(i) == expected.at(i))) {
            // Step 0 is the state before any gesture, so step i follows gesture i - 1.
            const QString after = i == 0 ? QStringLiteral("at start") : QStringLiteral("after ") + gestures.at(i - 1);
            QCOMPARE(got.at(i).look.size(), expected.at(i).look.size());
            QVERIFY2(got.at(i) == expected.at(i), qPrintable(after + QLatin1String(": ") + toString(got.at(i)) +
                                                             QLatin1String(" instead of ") + toString(expected.at(i))));
        }
    }
}

VANTILE_QTEST_MAIN(TestListBox)
#include "tst_list_box.moc"
