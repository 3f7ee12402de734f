/*
 * Drives a live main window and checks its layout, colours, menu, focus order and the handlers
 * that clicks and keys start. Each test function, and each row of a data table, gets a new form
 * from init(), which must be active before keys and focus can be tested; cleanup() destroys it
 * again. Handlers are observed through the form's HandlerStarted signal, whose first argument is
 * the handler's name. Colours are mostly read from the widgets' own palettes and compared with
 * grabbed pixels, while positions are fixed numbers for a client area of 616 x 548.
 */
#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include "app/colour_list_model.h"
#include "app/controls/bevel.h"
#include "app/controls/list_box.h"
#include "app/controls/menu_style.h"
#include "app/controls/panel.h"
#include "app/controls/picture_bridge.h"
#include "app/controls/picture_view.h"
#include "app/controls/speed_button.h"
#include "app/form_main.h"
#include "app/routes/open_picture_dialog.h"
#include "app/window_frame.h"
#include "colour/palette.h"
#include "qt_test_main.h"
#include "window_script.h"

using vantile::Panel;

namespace {
// The leading space belongs to the expected title, as the comparison is exact.
const QString kCaption = QStringLiteral(" Vantile - Colour LED Line Generator");

// Colours compared as plain RGB: a palette colour and a pixel may differ in their QColor kind.
QRgb Rgb(const QColor& colour) { return colour.rgb(); }

// QIcon has no equality operator, so icons are compared as rendered pixels. Both sides get the
// same size and format, because QImage counts images of different formats as unequal.
QImage IconImage(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32); }
}  // namespace

class TestFormMain : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startUp();
    void controls_data();
    void controls();
    void swatches_data();
    void swatches();
    void bevelIsAnEtchedLine();
    void listAndPane();
    void loadButton();
    void menu();
    void menuAccessKeysRunHandlers();
    void tabMovesBetweenListAndPaneOnly();
    void focusMarkFollowsTab();
    void clicksRunTheirHandlerOnly_data();
    void clicksRunTheirHandlerOnly();
    void anchorsFollowTheClientArea();
    void placedAtDesktopCentre();
    void exitClosesWithoutQuestion();

private:
    // Looks a control up by object name and type; a wrong name or a type that doesn't match gives
    // null and a warning that names the control. The default type QWidget lets the data tables mix
    // all kinds of controls.
    template <class T = QWidget>
    T* Control(const char* name) const {
        T* control = form_->findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr) qWarning("no control %s", name);
        return control;
    }
    std::unique_ptr<TForm1> form_;
};

// Waits for activation, not just for the window to show: without an active window
// QApplication::focusWidget() is null and the focus checks would fail.
void TestFormMain::init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Destroying the form must also clear the global Form1, or the next test would start with a
// dangling pointer.
void TestFormMain::cleanup() {
    form_.reset();
    QCOMPARE(Form1, nullptr);
}

// The state before a picture is loaded: empty views, list and pane, no selected colour, and the
// commands already enabled.
void TestFormMain::startUp() {
    QCOMPARE(Form1, form_.get());
    QCOMPARE(form_->windowTitle(), kCaption);
    QCOMPARE(form_->centralWidget()->size(), QSize(616, 548));
    QCOMPARE(form_->centralWidget()->y(), form_->MainMenu1->height());  // the menu bar lies outside
    QCOMPARE(form_->windowState(), Qt::WindowNoState);
    QCOMPARE(QApplication::focusWidget(), form_->ColourList);

    QVERIFY(!form_->Image1->HasPicture());
    QVERIFY(!form_->Image2->HasPicture());
    QCOMPARE(form_->ColourList->model()->rowCount(), 0);
    QCOMPARE(form_->ColourList->ItemIndex(), -1);
    QVERIFY(form_->Lines->toPlainText().isEmpty());

    // Taken from the form's palette rather than written as a number, so the check holds under
    // whatever colours the host supplies.
    const QColor button_face = form_->palette().color(QPalette::Window);
    QCOMPARE(form_->Panel2->Color(), button_face);
    QCOMPARE(form_->Panel2->Caption(), QString());
    QCOMPARE(form_->Panel19->Color(), button_face);
    QCOMPARE(form_->Panel19->Caption(), QStringLiteral("??"));
    QCOMPARE(form_->Panel19->CaptionColor(), form_->palette().color(QPalette::WindowText));

    QVERIFY(form_->PngSpeedButton1->isEnabled());
    QVERIFY(form_->LoadPNG1->isEnabled());
    QVERIFY(form_->Exit1->isEnabled());
    // The chooser object already exists at this point, but hidden.
    QVERIFY(form_->OpenPictureDialog.Get() != nullptr && !form_->OpenPictureDialog->isVisible());
}

// Every control's place in its parent, its anchors and whether it takes the focus.
void TestFormMain::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("anchors");
    QTest::addColumn<bool>("focusable");
    QTest::addColumn<bool>("visible");
    const QString client = QStringLiteral("centralwidget");
    QTest::newRow("Image1") << "Image1" << client << QRect(0, 8, 200, 200) << "left,top" << false << true;
    QTest::newRow("Image2") << "Image2" << client << QRect(208, 8, 200, 200) << "left,top" << false << true;
    QTest::newRow("Bevel1") << "Bevel1" << client << QRect(0, 0, 616, 3) << "left,top,right" << false << true;
    QTest::newRow("PngSpeedButton1") << "PngSpeedButton1" << client << QRect(432, 416, 153, 25) << "top,right"
                                     << false << true;
    QTest::newRow("ColourList") << "ColourList" << client << QRect(416, 8, 193, 201) << "left,top,right" << true
                                << true;
    QTest::newRow("Lines") << "Lines" << client << QRect(0, 216, 409, 329) << "left,top,right,bottom" << true << true;
    QTest::newRow("Button2") << "Button2" << client << QRect(432, 480, 75, 25) << "left,top" << false << false;
    QTest::newRow("Button3") << "Button3" << client << QRect(432, 512, 75, 25) << "left,top" << false << false;
    QTest::newRow("Panel1") << "Panel1" << client << QRect(432, 216, 153, 193) << "top,right" << false << true;
    // The empty anchors entry makes controls() skip that check for the two indicators.
    QTest::newRow("Panel2") << "Panel2" << "Panel1" << QRect(0, 0, 73, 33) << QString() << false << true;
    QTest::newRow("Panel19") << "Panel19" << "Panel1" << QRect(80, 0, 73, 33) << QString() << false << true;
}

void TestFormMain::controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, anchors);
    QFETCH(bool, focusable);
    QFETCH(bool, visible);
    QWidget* control = Control(qPrintable(name));
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    if (!anchors.isEmpty()) QCOMPARE(control->property("Anchors").toString(), anchors);
    // A control counts as focusable only if it accepts focus and is visible, so a hidden button is
    // expected as false whatever its focus policy. isVisible() also depends on the parents, which
    // is why the form has to be shown first.
    QCOMPARE(control->focusPolicy() != Qt::NoFocus && control->isVisible(), focusable);
    QCOMPARE(control->isVisible(), visible);
    // MS Sans Serif at 8 points, or the host's nearest sans-serif; nothing bold or italic.
    QCOMPARE(control->font().pointSize(), 8);
    QVERIFY(!control->font().bold() && !control->font().italic());
}

void TestFormMain::swatches_data() {
    QTest::addColumn<int>("k");
    // Panel numbers run three ahead of the palette index: index 0 is Panel3 and index 15 is
    // Panel18.
    for (int k = 0; k < 16; ++k) QTest::addRow("Panel%d, index %d", k + 3, k) << k;
}

// Swatch k: Tag k, caption k in IndexLabelColour(k), Palette colour k, on the 40-pixel grid.
void TestFormMain::swatches() {
    QFETCH(int, k);
    auto* swatch = Control<Panel>(qPrintable(QStringLiteral("Panel%1").arg(k + 3)));
    QVERIFY(swatch != nullptr);
    QCOMPARE(form_->Swatch(k), swatch);
    QCOMPARE(swatch->parentWidget(), form_->Panel1);
    // Four swatches to a row, below the 40 pixels kept for the indicators. For k = 6 the column is
    // 2 and the row 1, which gives (80, 80); a side of 33 leaves 7 pixels between neighbours.
    QCOMPARE(swatch->geometry(), QRect(40 * (k % 4), 40 + 40 * (k / 4), 33, 33));
    QCOMPARE(swatch->Tag(), k);
    QCOMPARE(swatch->Caption(), QString::number(k));
    QCOMPARE(vantile::ToTColor(swatch->CaptionColor()), vantile::IndexLabelColour(k));
    QCOMPARE(vantile::ToTColor(swatch->Color()), vantile::PaletteColour(k));
    QCOMPARE(swatch->font().pointSize(), 8);
    // A one-pixel black frame; 31 x 31 pixels show the colour.
    const QImage image = swatch->grab().toImage();
    // Pixels count from 0, so 0 and 32 are the outer edges of a 33-pixel swatch and 1 and 31 the
    // first and last inside the frame.
    QCOMPARE(image.pixel(0, 16), Rgb(QColor(Qt::black)));
    QCOMPARE(image.pixel(32, 32), Rgb(QColor(Qt::black)));
    QCOMPARE(image.pixel(1, 1), Rgb(swatch->Color()));
    QCOMPARE(image.pixel(31, 31), Rgb(swatch->Color()));
}

// Row 0 in the shadow colour, row 1 in the highlight, row 2 the background.
void TestFormMain::bevelIsAnEtchedLine() {
    // Grabs the strip from the parent, so the picture holds what the window really shows there,
    // background included. The columns 0, 300 and 615 prove that the line runs from edge to edge.
    const QImage image = form_->centralWidget()->grab(QRect(0, 0, 616, 3)).toImage();
    const QPalette& palette = form_->Bevel1->palette();
    for (int x : {0, 300, 615}) {
        QCOMPARE(image.pixel(x, 0), Rgb(palette.color(QPalette::Dark)));
        QCOMPARE(image.pixel(x, 1), Rgb(palette.color(QPalette::Light)));
        QCOMPARE(image.pixel(x, 2), Rgb(palette.color(QPalette::Window)));
    }
}

void TestFormMain::listAndPane() {
    vantile::ListBox* list = form_->ColourList;
    QVERIFY(list->uniformItemSizes());
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // One colour is added because an empty list has no row whose height could be measured.
    form_->ColourItems->Reset([](vantile::ColourMap& map) { map.AddColour(0x123456); });
    QCOMPARE(list->sizeHintForRow(0), 13);

    QPlainTextEdit* pane = form_->Lines;
    QVERIFY(!pane->isReadOnly());
    QVERIFY(pane->tabChangesFocus());
    // Zero means no limit in QPlainTextEdit; any other value would drop the oldest lines of a long
    // text.
    QCOMPARE(pane->maximumBlockCount(), 0);
    // A 2-pixel frame, then the 10-pixel margin around the text and its scroll bar.
    QCOMPARE(pane->viewport()->geometry().topLeft(), QPoint(12, 12));
    QVERIFY(!pane->verticalScrollBar()->isVisible());
    // Two hundred lines are far more than the pane's 329 pixels can show, so the scroll bar has to
    // appear. It may do so only after a pass of the event loop, hence the retrying check.
    pane->setPlainText(QString(QStringLiteral("1\n")).repeated(200));
    QTRY_VERIFY(pane->verticalScrollBar()->isVisible());
    const QScrollBar* bar = pane->verticalScrollBar();
    const QRect bar_rect(bar->mapTo(pane, QPoint(0, 0)), bar->size());
    // QRect's right() and bottom() name the last pixel inside. For a pane 409 wide that is 409 -
    // 12 - 1 = 396, which leaves columns 397 to 408 for the margin and the frame.
    QCOMPARE(bar_rect.right(), pane->width() - 12 - 1);
    QCOMPARE(bar_rect.top(), 12);
    QCOMPARE(bar_rect.bottom(), pane->height() - 12 - 1);

    // The user can type in it.
    pane->clear();
    // Key events need a target with focus; the text was cleared first so that the typed digits are
    // the whole content.
    pane->setFocus();
    QTest::keyClicks(pane, QStringLiteral("42"));
    QCOMPARE(pane->toPlainText(), QStringLiteral("42"));
}

void TestFormMain::loadButton() {
    vantile::SpeedButton* button = form_->PngSpeedButton1;
    QCOMPARE(button->text(), QStringLiteral("Load"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(IconImage(button->icon()), IconImage(form_->PngImageList1.at(0)));
    // Icon left of the caption, 4 pixels apart, the pair centred; pressed moves both by (1, 1).
    const QRect icon = button->IconRect(false), caption = button->CaptionRect(false);
    // right() is the icon's last pixel, so the extra 1 turns the difference into the count of free
    // pixels between the two.
    QCOMPARE(caption.left() - icon.right() - 1, 4);
    // Compares the free space left of the icon with that right of the caption. One pixel of
    // difference is allowed, since an odd remainder can't be split evenly.
    QVERIFY(qAbs(icon.left() - (button->width() - 1 - caption.right())) <= 1);
    QCOMPARE(button->IconRect(true).topLeft(), icon.topLeft() + QPoint(1, 1));
    // Clicking it leaves the focus where it was (the chooser it opens is cancelled).
    const windowtest::ModalCloser closer;
    // The closer has to exist before the click, or the chooser would stay open and keep the focus
    // from coming back.
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), form_->ColourList);  // the window is active again
}

void TestFormMain::menu() {
    QCOMPARE(form_->File1->title(), QStringLiteral("&File"));
    // The order matters as well as the content: the separator stands between the two commands.
    QCOMPARE(form_->File1->actions(), (QList<QAction*>{form_->LoadPNG1, form_->N1, form_->Exit1}));
    QCOMPARE(form_->LoadPNG1->text(), QStringLiteral("&Load PNG"));
    QVERIFY(form_->N1->isSeparator());
    QCOMPARE(form_->Exit1->text(), QStringLiteral("&Exit"));
    // The commands have access letters inside the open menu, but no shortcut that works without
    // it.
    for (QAction* action : form_->File1->actions()) QVERIFY(action->shortcut().isEmpty());
    QCOMPARE(IconImage(form_->LoadPNG1->icon()), IconImage(form_->PngImageList1.at(0)));
    QCOMPARE(IconImage(form_->Exit1->icon()), IconImage(form_->PngImageList1.at(1)));

    // The owner-drawn rows: 19 pixels, the separator 8.
    form_->File1->popup(form_->mapToGlobal(QPoint(0, 0)));
    // The menu must be on screen before its rows are measured and its pixels grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(form_->File1));
    QCOMPARE(form_->File1->actionGeometry(form_->LoadPNG1).height(), vantile::MenuStyle::kRowHeight);
    QCOMPARE(form_->File1->actionGeometry(form_->N1).height(), vantile::MenuStyle::kSeparatorHeight);
    QCOMPARE(form_->File1->actionGeometry(form_->Exit1).height(), vantile::MenuStyle::kRowHeight);
    // The highlight lies right of the icon column.
    form_->File1->setActiveAction(form_->Exit1);
    const QRect row = form_->File1->actionGeometry(form_->Exit1);
    const QImage image = form_->File1->grab().toImage();
    const QColor highlight = form_->File1->palette().color(QPalette::Highlight);
    // Samples a point 3 pixels past the icon column and 1 below the row's top; the next check
    // takes the same height inside the column, where the highlight must not reach.
    QCOMPARE(image.pixel(row.left() + vantile::MenuStyle::kIconColumn + 3, row.top() + 1), Rgb(highlight));
    QVERIFY(image.pixel(row.left() + 1, row.top() + 1) != Rgb(highlight));
    // An open popup takes over mouse and keyboard input, so it is closed before the test ends.
    form_->File1->close();
}

void TestFormMain::menuAccessKeysRunHandlers() {
    QSignalSpy handlers(form_.get(), &TForm1::HandlerStarted);
    const windowtest::ModalCloser closer;  // the chooser that the Load command opens

    // Alt+F goes to the form, but the letter after it goes to the menu, which receives the keys
    // while it is open. L and E are the letters marked with & in the two captions.
    QTest::keyClick(form_.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form_->File1->isVisible());
    QTest::keyClick(form_->File1, Qt::Key_L);
    QTRY_COMPARE(handlers.count(), 1);
    QCOMPARE(handlers.at(0).at(0).toString(), QStringLiteral("Button1Click"));
    QTRY_VERIFY(!form_->File1->isVisible());
    // The second Alt+F would be lost if it were sent before the form is active again.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));  // back from the cancelled chooser

    QTest::keyClick(form_.get(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form_->File1->isVisible());
    QTest::keyClick(form_->File1, Qt::Key_E);
    QTRY_COMPARE(handlers.count(), 2);
    QCOMPARE(handlers.at(1).at(0).toString(), QStringLiteral("Exit1Click"));
    // Exit takes effect at once: the window is already hidden when its handler has been counted.
    QVERIFY(!form_->isVisible());
}

void TestFormMain::tabMovesBetweenListAndPaneOnly() {
    QCOMPARE(QApplication::focusWidget(), form_->ColourList);
    // Each key goes to whichever widget has the focus at that moment, so the test follows the real
    // chain. Two steps lead back to the list, which shows that the Load button, the panels and the
    // hidden buttons are passed over.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->Lines);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form_->ColourList);
    // Qt reports Shift+Tab as the separate key Key_Backtab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form_->Lines);
    QVERIFY(form_->Lines->toPlainText().isEmpty());  // Tab moved on, it typed nothing
}

// A keyboard user sees where Tab went: the frame of the control with the focus changes colour.
void TestFormMain::focusMarkFollowsTab() {
    // Reads the pixel at the left edge, halfway down, which lies on the frame. The two colours
    // aren't fixed in the test: the list starts with the focus and supplies the marked one, the
    // pane the plain one, and after Tab they must have changed places.
    const auto frame = [](QWidget* control) { return control->grab().toImage().pixel(0, control->height() / 2); };
    const QRgb marked = frame(form_->ColourList), plain = frame(form_->Lines);
    QVERIFY(marked != plain);
    QTest::keyClick(form_->ColourList, Qt::Key_Tab);
    QCOMPARE(frame(form_->ColourList), plain);
    QCOMPARE(frame(form_->Lines), marked);
}

void TestFormMain::clicksRunTheirHandlerOnly_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("handler");
    // At y = 60 the first swatch ends at x = 32 and the second begins at x = 40, so x = 36 hits
    // Panel1 itself. An empty handler means that none may run.
    QTest::newRow("Panel1, gap between swatches") << "Panel1" << QPoint(36, 60) << QString();
    // Panel2 and Panel19 end at y = 32 and the swatches begin at y = 40; x = 76 also lies between
    // the two indicators.
    QTest::newRow("Panel1, gap under the indicators") << "Panel1" << QPoint(76, 36) << QString();
    QTest::newRow("Panel2") << "Panel2" << QPoint(36, 16) << QString();
    QTest::newRow("Panel19") << "Panel19" << QPoint(36, 16) << QString();
    QTest::newRow("Image1") << "Image1" << QPoint(100, 100) << QString();
    QTest::newRow("Image2") << "Image2" << QPoint(100, 100) << QString();
    // The first and the last swatch stand for all sixteen. They share one handler, which a click
    // on Panel2 itself doesn't start.
    QTest::newRow("Panel3") << "Panel3" << QPoint(16, 16) << "Panel2Click";
    QTest::newRow("Panel18") << "Panel18" << QPoint(16, 16) << "Panel2Click";
    QTest::newRow("Load") << "PngSpeedButton1" << QPoint(76, 12) << "Button1Click";
}

void TestFormMain::clicksRunTheirHandlerOnly() {
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(QString, handler);
    const windowtest::ModalCloser closer;  // anything modal the handler opens
    QSignalSpy handlers(form_.get(), &TForm1::HandlerStarted);
    QTest::mouseClick(Control(qPrintable(name)), Qt::LeftButton, {}, at);
    QStringList ran;
    for (const QList<QVariant>& call : handlers) ran.append(call.at(0).toString());
    // Comparing whole lists catches an extra or repeated handler as well as a missing one.
    QCOMPARE(ran, handler.isEmpty() ? QStringList() : QStringList{handler});
}

void TestFormMain::anchorsFollowTheClientArea() {
    const QList<QWidget*> all = form_->centralWidget()->findChildren<QWidget*>();
    // Kept by pointer, so that each child can later be compared with its own starting place,
    // including those the test doesn't name.
    QHash<QWidget*, QRect> stored;
    for (QWidget* w : all) stored.insert(w, w->geometry());

    const int dx = 150, dy = 90;
    form_->resize(form_->size() + QSize(dx, dy));
    QTRY_COMPARE(form_->centralWidget()->size(), QSize(616 + dx, 548 + dy));
    // Anchors on opposite sides stretch a control, while a right anchor without a left one moves
    // it. The list grows by 150 in width only, the pane in both directions, and Panel1 shifts by
    // 150 at its old size.
    QCOMPARE(form_->ColourList->geometry(), stored[form_->ColourList].adjusted(0, 0, dx, 0));
    QCOMPARE(form_->Lines->geometry(), stored[form_->Lines].adjusted(0, 0, dx, dy));
    QCOMPARE(form_->Panel1->geometry(), stored[form_->Panel1].translated(dx, 0));
    QCOMPARE(form_->PngSpeedButton1->geometry(), stored[form_->PngSpeedButton1].translated(dx, 0));
    QCOMPARE(form_->Bevel1->width(), 616 + dx);
    for (QWidget* fixed : {static_cast<QWidget*>(form_->Image1), static_cast<QWidget*>(form_->Image2),
                           static_cast<QWidget*>(form_->Button2), static_cast<QWidget*>(form_->Button3)})
        QCOMPARE(fixed->geometry(), stored[fixed]);
    QCOMPARE(form_->Panel19->geometry(), stored[form_->Panel19]);  // inside Panel1 nothing moves

    // Shrinking back must restore each rectangle exactly; a layout that added up rounding errors
    // would show here.
    form_->resize(form_->size() - QSize(dx, dy));
    QTRY_COMPARE(form_->centralWidget()->size(), QSize(616, 548));
    for (QWidget* w : all) QCOMPARE(w->geometry(), stored[w]);
}

void TestFormMain::placedAtDesktopCentre() {
    // The offscreen desktop is 800 x 800 and its frames are 2 pixels wide all round: the
    // outer size is the client area, 616 x 548, with the menu bar on top and the frame.
    QCOMPARE(form_->screen()->virtualGeometry(), QRect(0, 0, 800, 800));
    const QSize outer(616 + 4, 548 + form_->MainMenu1->height() + 4);
    // Moves the window off first, so that the centred position can only come from the call under
    // test.
    form_->move(5, 7);
    QTRY_COMPARE(form_->frameGeometry().topLeft(), QPoint(5, 7));
    vantile::PlaceAtDesktopCentre(form_.get());
    QCOMPARE(form_->frameGeometry().size(), outer);
    // ((800 - 620) div 2, (800 - H) div 2)
    QCOMPARE(form_->frameGeometry().topLeft(), QPoint(90, (800 - outer.height()) / 2));
}

// Exit closes the window, which ends the message loop with 0 and asks nothing.
void TestFormMain::exitClosesWithoutQuestion() {
    // The first timer fires as soon as the message loop runs and triggers Exit. The second ends
    // the loop with 1 after five seconds, so a window that stays open or stops to ask a question
    // fails the test instead of hanging it.
    QTimer exit, safety;
    exit.setSingleShot(true);
    safety.setSingleShot(true);
    connect(&exit, &QTimer::timeout, form_.get(), [this] { form_->Exit1->trigger(); });
    connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    exit.start(0);
    safety.start(5000);
    // By default Qt leaves the loop with 0 when the last visible window closes, so this result
    // means that Exit alone ended it.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form_->isVisible());
}

VANTILE_QTEST_MAIN(TestFormMain)
#include "tst_form_main.moc"
