#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "colour_list_model.h"
#include "list_box.h"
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

private:
    std::unique_ptr<ListBox> list_;
    ColourListModel* model_ = nullptr;
};

void TestListBox::init() {
    list_ = std::make_unique<ListBox>();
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
    PaintSpy spy(list_->viewport());
    model_->RemapEntry(902, 3);
    QCoreApplication::processEvents();
    QVERIFY(spy.painted.contains(row));
    QCOMPARE(list_->verticalScrollBar()->value(), scrolled);
    QCOMPARE(list_->visualRect(model_->index(902)), row);
    const QImage after = list_->viewport()->grab().toImage();
    QVERIFY(before.copy(row) != after.copy(row));
    QImage others = after;
    QPainter(&others).drawImage(row.topLeft(), before.copy(row));
    QCOMPARE(others, before);
}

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
    model_->Reset([](vantile::ColourMap& map) {
        for (vantile::TColor c : {0x111111u, 0x222222u, 0x333333u}) map.AddColour(c);
    });
    list_->setFocus();
    QTest::keyClick(list_.get(), Qt::Key_Down);
    QCOMPARE(list_->ItemIndex(), 0);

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

VANTILE_QTEST_MAIN(TestListBox)
#include "tst_list_box.moc"
