// Tooltips: what the mouse resting on a swatch, a list entry or a picture view shows.
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "app/controls/panel.h"
#include "app/controls/picture_view.h"
#include "app/form_main.h"
#include "qt_test_main.h"
#include "window_script.h"

class TestToolTips : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void swatches_data();
    void swatches();
    void entries();
    void views();

private:
    // The tooltip that shows after a rest at `point` of `widget`; empty when none.
    QString TipAt(QWidget* widget, const QPoint& point);

    QTemporaryDir dir_;
    std::unique_ptr<TForm1> form_;
};

void TestToolTips::initTestCase() {
    QVERIFY(dir_.isValid());
    // Row 0: 3C2B1A x 15, then red; 16 x 40 high, the rest black.
    QVERIFY(windowtest::WriteFile(dir_.filePath("sunset strip.png"),
                                  pngtest::MakePng(pngtest::RgbImage(20, 40, [](std::uint32_t x, std::uint32_t y) {
                                      return y > 0 ? 0x000000u : x < 15 ? 0x3C2B1Au : 0xFF0000u;
                                  }))));
}

void TestToolTips::init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void TestToolTips::cleanup() {
    QToolTip::hideText();
    form_.reset();
}

QString TestToolTips::TipAt(QWidget* widget, const QPoint& point) {
    QToolTip::hideText();
    // The tip fades out; a new one must not be taken for the old.
    [] { QTRY_VERIFY(!QToolTip::isVisible()); }();
    QHelpEvent event(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

void TestToolTips::swatches_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("tip");
    QTest::newRow("0") << 0 << "Palette index 0: 255, 255, 255 (R, G, B)";
    QTest::newRow("4") << 4 << "Palette index 4: 231, 231, 42 (R, G, B)";
    QTest::newRow("15") << 15 << "Palette index 15: 28, 28, 32 (R, G, B)";
}

void TestToolTips::swatches() {
    QFETCH(int, index);
    QFETCH(QString, tip);
    vantile::Panel* swatch = form_->Swatch(index);
    QCOMPARE(TipAt(swatch, swatch->rect().center()), tip);
}

void TestToolTips::entries() {
    // An empty list shows nothing.
    QCOMPARE(TipAt(form_->ColourList->viewport(), QPoint(20, 5)), QString());
    form_->OpenFile(dir_.filePath("sunset strip.png"));
    const auto entry_tip = [this](int row) {
        return TipAt(form_->ColourList->viewport(), form_->ColourList->visualRect(form_->ColourItems->index(row)).center());
    };
    // Entry "1A2B3C - n": red 0x3C = 60, green 0x2B = 43, blue 0x1A = 26.
    QVERIFY(form_->ColourItems->index(0).data().toString().startsWith(QLatin1String("1A2B3C - ")));
    const QString index0 = form_->ColourItems->index(0).data().toString().section(QLatin1String(" - "), 1);
    QCOMPARE(entry_tip(0), "Colour 60, 43, 26 (R, G, B), palette index " + index0);
    QCOMPARE(entry_tip(1), QStringLiteral("Colour 255, 0, 0 (R, G, B), palette index 14"));
    // A re-map shows in the tip at once.
    QTest::mouseClick(form_->ColourList->viewport(), Qt::LeftButton, {},
                      form_->ColourList->visualRect(form_->ColourItems->index(1)).center());
    QTest::mouseClick(form_->Panel6, Qt::LeftButton);
    QCOMPARE(entry_tip(1), QStringLiteral("Colour 255, 0, 0 (R, G, B), palette index 3"));
    // Below the last entry: nothing.
    QCOMPARE(TipAt(form_->ColourList->viewport(), QPoint(20, form_->ColourList->viewport()->height() - 3)), QString());
}

void TestToolTips::views() {
    QCOMPARE(TipAt(form_->Image1, QPoint(5, 5)), QString());
    form_->OpenFile(dir_.filePath("sunset strip.png"));
    // The 16 columns the views hold, the folder left out.
    QCOMPARE(TipAt(form_->Image1, QPoint(5, 5)), QStringLiteral("sunset strip.png, 16 × 40 pixels"));
    QCOMPARE(TipAt(form_->Image2, QPoint(5, 5)), QStringLiteral("sunset strip.png, 16 × 40 pixels"));
}

VANTILE_QTEST_MAIN(TestToolTips)
#include "tst_tooltips.moc"
