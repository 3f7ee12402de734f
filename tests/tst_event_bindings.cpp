// The layout's event bindings: each bound click runs its handler, nothing else is bound,
// and a binding that does not resolve stops the window.
#include <QMenu>
#include <QMenuBar>

#include "app/colour_list_model.h"
#include "app/controls/event_bindings.h"
#include "app/controls/list_box.h"
#include "app/controls/panel.h"
#include "app/controls/speed_button.h"
#include "app/form_main.h"
#include "qt_test_main.h"
#include "window_script.h"

namespace {
// "control: handler" for each click, and "created: handler" for the create binding.
QStringList Described(const vantile::EventBindings& bindings) {
    QStringList described;
    // The create entry is added only when a create handler was resolved, so a lost create binding
    // shows up as a missing line in the comparison.
    if (bindings.on_create.isValid())
        described.append(QStringLiteral("created: ") + QString::fromLatin1(bindings.on_create.name()));
    for (const vantile::EventBinding& click : bindings.clicks)
        described.append(click.source->objectName() + ": " + QString::fromLatin1(click.handler.name()));
    // Sorting takes the order in which the resolver walks the controls out of the comparison; the
    // expected list is sorted the same way.
    described.sort();
    return described;
}
}  // namespace

// Qt Test runs init and cleanup around every data row, so each row works on a fresh form, and the
// properties or entries one row changes never reach the next.
class TestEventBindings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layoutBindsExactlyTheseHandlers();
    void everyBoundClickRunsItsHandler_data();
    void everyBoundClickRunsItsHandler();
    void bindingsThatDoNotResolveStopTheWindow_data();
    void bindingsThatDoNotResolveStopTheWindow();

private:
    std::unique_ptr<TForm1> form_;
};

void TestEventBindings::init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    // The clicks below are sent to a live window, so the form must be shown and active first; a
    // failure here keeps the test function from running.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Without this, init would construct the next form while the old one still existed, because the
// assignment frees the old form only afterwards.
void TestEventBindings::cleanup() { form_.reset(); }

// The whole list is compared, so a binding too many fails as surely as one that is missing or
// names another handler.
void TestEventBindings::layoutBindsExactlyTheseHandlers() {
    QStringList expected{"Button2: Button2Click",       "Button3: Button3Click",     "ColourList: ColourListClick",
                         "Exit1: Exit1Click",           "LoadPNG1: Button1Click",    "PngSpeedButton1: Button1Click",
                         "created: FormCreate"};
    // Sixteen panels, Panel3 to Panel18, share one handler. They are appended in number order, but
    // as text Panel10 comes before Panel3, hence the sort that follows.
    for (int k = 3; k <= 18; ++k) expected.append(QStringLiteral("Panel%1: Panel2Click").arg(k));
    expected.sort();
    QCOMPARE(Described(vantile::ResolveEventBindings(form_.get(), TForm1::staticMetaObject)), expected);
}

void TestEventBindings::everyBoundClickRunsItsHandler_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("handler");
    // Swatch numbers start at 0 and panel names at 3: swatch 0 is Panel3 and swatch 15 is Panel18.
    for (int k = 0; k < 16; ++k)
        QTest::addRow("swatch %d, Panel%d", k, k + 3) << QStringLiteral("Panel%1").arg(k + 3) << "Panel2Click";
    QTest::newRow("the Load button") << "PngSpeedButton1" << "Button1Click";
    QTest::newRow("the menu item Load PNG") << "LoadPNG1" << "Button1Click";
    QTest::newRow("the menu item Exit") << "Exit1" << "Exit1Click";
    QTest::newRow("an entry of the list") << "ColourList" << "ColourListClick";
}

// Real clicks; a swatch's re-map of the selected entry shows which swatch sent it.
void TestEventBindings::everyBoundClickRunsItsHandler() {
    QFETCH(QString, control);
    QFETCH(QString, handler);
    form_->ColourItems->Reset([](vantile::ColourMap& map) { map.AddColour(0x123456); });
    // Null for the menu, button and list rows, so it also marks which rows have a re-map to check.
    // The starting index below wraps round: a tag of 15 gives 0.
    auto* swatch = form_->findChild<vantile::Panel*>(control);
    // The entry starts at another index than the swatch's.
    if (swatch != nullptr) form_->ColourItems->RemapEntry(0, (swatch->Tag() + 1) % 16);
    // A re-map needs a selected entry. The list's own row goes without, leaving its click to do
    // the selecting. This comes before the spy is made, so nothing the selection sets off is
    // counted.
    if (control != QLatin1String("ColourList")) form_->ColourList->SetItemIndex(0);
    // Has to be in place before the click: a handler that opens a modal dialog does not return
    // until something closes it.
    windowtest::ModalScript chooser({windowtest::Cancel()});
    QSignalSpy ran(form_.get(), &TForm1::HandlerStarted);

    // A menu item is an action, not a widget, so it cannot be clicked directly: its menu is opened
    // from the menu bar, then the spot where the menu draws it is clicked.
    auto* action = form_->findChild<QAction*>(control);
    if (action != nullptr) {
        const QRect file = form_->MainMenu1->actionGeometry(form_->File1->menuAction());
        QTest::mouseClick(form_->MainMenu1, Qt::LeftButton, {}, file.center());
        // The menu must be on screen before the click on its entry is aimed and sent.
        QTRY_VERIFY(form_->File1->isVisible());
        QTest::mouseClick(form_->File1, Qt::LeftButton, {}, form_->File1->actionGeometry(action).center());
    } else if (control == QLatin1String("ColourList")) {
        // visualRect answers in the viewport's coordinates, so the click goes to the viewport and
        // not to the list around it.
        const QRect entry = form_->ColourList->visualRect(form_->ColourItems->index(0));
        QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {}, entry.center());
    } else {
        QTest::mouseClick(form_->findChild<QWidget*>(control), Qt::LeftButton);
    }
    // Retries while events are processed, so a handler that starts only after the click has
    // returned is still seen.
    QTRY_COMPARE(ran.count(), 1);
    QCOMPARE(ran.at(0).at(0).toString(), handler);
    // With a tag of 3 the entry starts at index 4 and must now read "123456 - 3"; an untouched
    // entry, or one set by another swatch, fails.
    if (swatch != nullptr)
        QCOMPARE(form_->ColourItems->index(0).data().toString(), QStringLiteral("123456 - %1").arg(swatch->Tag()));
    // Leaves time for a second, late run, so a click bound twice does not pass.
    QTest::qWait(20);
    QCOMPARE(ran.count(), 1);
}

void TestEventBindings::bindingsThatDoNotResolveStopTheWindow_data() {
    // Each edit sets one property of the tree built from form_main.ui, as a changed line of the file would.
    QTest::addColumn<QList<QStringList>>("edits");  // {object, property, value}
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("a misspelt swatch handler")
        << QList<QStringList>{{"Panel7", "OnClick", "Panel2Clik"}}
        << QStringList{"Panel7: OnClick \"Panel2Clik\" is no handler of TForm1"};
    QTest::newRow("a misspelt create handler")
        << QList<QStringList>{{"TForm1", "OnCreate", "FormCreat"}}
        << QStringList{"TForm1: OnCreate \"FormCreat\" is no handler of TForm1"};
    // An empty name counts as a binding that fails to resolve, not as no binding.
    QTest::newRow("an empty name") << QList<QStringList>{{"Exit1", "OnClick", ""}}
                                   << QStringList{"Exit1: OnClick \"\" is no handler of TForm1"};
    // QWidget's close returns a bool, so finding a slot of the right name is not enough to make it
    // a handler.
    QTest::newRow("an inherited slot of another shape")
        << QList<QStringList>{{"LoadPNG1", "OnClick", "close"}}
        << QStringList{"LoadPNG1: OnClick \"close\" is no handler of TForm1"};
    QTest::newRow("a signal taking an object")
        << QList<QStringList>{{"Button2", "OnClick", "destroyed"}}
        << QStringList{"Button2: OnClick \"destroyed\" is no handler of TForm1"};
    QTest::newRow("a control with no click")
        << QList<QStringList>{{"Image1", "OnClick", "Button1Click"}}
        << QStringList{"Image1: OnClick on a vantile::PictureView, which has no click to bind"};
    QTest::newRow("the pane, which has no click")
        << QList<QStringList>{{"Lines", "OnClick", "Button1Click"}}
        << QStringList{"Lines: OnClick on a QPlainTextEdit, which has no click to bind"};
    // Panel2Click is a real handler, so the fault can only lie in the event's name.
    QTest::newRow("an event that nothing binds")
        << QList<QStringList>{{"Panel2", "OnDblClick", "Panel2Click"}}
        << QStringList{"Panel2: OnDblClick binds no event of a vantile::Panel"};
    QTest::newRow("a create binding on a control")
        << QList<QStringList>{{"Panel3", "OnCreate", "FormCreate"}}
        << QStringList{"Panel3: OnCreate binds no event of a vantile::Panel"};
    // The expected faults are not in the order of the edits: Panel18 is edited first but named
    // second.
    QTest::newRow("two faults, both named")
        << QList<QStringList>{{"Panel18", "OnClick", "Panel2Clik"}, {"Image2", "OnClick", "Panel2Click"}}
        << QStringList{"Image2: OnClick on a vantile::PictureView, which has no click to bind",
                       "Panel18: OnClick \"Panel2Clik\" is no handler of TForm1"};
}

void TestEventBindings::bindingsThatDoNotResolveStopTheWindow() {
    QFETCH(QList<QStringList>, edits);
    QFETCH(QStringList, faults);
    // findChild searches only below the form, so the form itself is picked by its class name.
    for (const QStringList& edit : edits) {
        QObject* object = edit.at(0) == QLatin1String("TForm1") ? form_.get() : form_->findChild<QObject*>(edit.at(0));
        QVERIFY(object != nullptr);
        // The form was already built by init, so the edit has no effect until the bindings are
        // resolved again below.
        object->setProperty(qPrintable(edit.at(1)), edit.at(2));
    }
    // Stays empty when nothing is thrown, so a resolver that accepts the faulty layout fails the
    // comparison.
    QString message;
    try {
        vantile::ResolveEventBindings(form_.get(), TForm1::staticMetaObject);
    } catch (const vantile::LayoutFault& fault) {
        message = QString::fromStdString(fault.what());
    }
    // One exception carries every fault, each on its own line under the heading.
    QCOMPARE(message, "The window's layout binds events that do not resolve:\n" + faults.join(u'\n'));
}

VANTILE_QTEST_MAIN(TestEventBindings)
#include "tst_event_bindings.moc"
