// The window's Load on every hostile file, through the real chooser and message box:
// the box shows the file's message, and the window keeps the previous picture, list
// codes and indicators, with no entry selected.
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "app/colour_list_model.h"
#include "app/controls/list_box.h"
#include "app/controls/panel.h"
#include "app/controls/picture_view.h"
#include "app/controls/speed_button.h"
#include "app/form_main.h"
#include "pipeline/failures.h"
#include "tests/support/hostile_files.h"
#include "qt_test_main.h"
#include "window_script.h"

class TestWindowHostile : public QObject {
    Q_OBJECT
private slots:
    void everyHostileFileKeepsThePreviousPicture();
};

namespace {

QStringList Entries(const TForm1& form) {
    QStringList listed;
    for (int row = 0; row < form.ColourItems->rowCount(); ++row)
        listed.append(form.ColourItems->index(row).data().toString());
    return listed;
}

// Load through the "Load" button with `path` typed into the chooser; the text of
// the box that opens, or an empty text when none does.
QString Load(TForm1& form, const QString& path) {
    QString shown;
    windowtest::ModalScript script({windowtest::Choose(path), windowtest::ReadBox(&shown)});
    QTest::mouseClick(form.PngSpeedButton1, Qt::LeftButton);
    return shown;
}

}  // namespace

void TestWindowHostile::everyHostileFileKeepsThePreviousPicture() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    const QString good = dir.filePath(QStringLiteral("good.png"));
    QVERIFY(windowtest::WriteFile(good, pngtest::MakePng(pngtest::RgbImage(20, 3, [](std::uint32_t x, std::uint32_t y) {
        return x * 0x0A0B0Cu + y * 0x400000u;
    }))));
    QCOMPARE(Load(form, good), QString());
    const vantile::Picture picture = form.Image1->GetPicture();
    const vantile::Picture mapped = form.Image2->GetPicture();
    const QStringList entries = Entries(form);
    const QString lines = form.Lines->toPlainText();
    QCOMPARE(picture.Height(), 3);
    // The indicators show an entry chosen by the user.
    const QRect entry = form.ColourList->visualRect(form.ColourItems->index(2));
    QTest::mouseClick(form.ColourList->viewport(), Qt::LeftButton, {}, entry.center());
    const auto indicators = [&] {
        return QStringList{form.Panel2->Color().name(), form.Panel19->Color().name(), form.Panel19->Caption(),
                           form.Panel19->CaptionColor().name()};
    };
    const QStringList shown = indicators();
    QCOMPARE(form.ColourList->ItemIndex(), 2);

    for (const pngtest::HostileFile& hostile : pngtest::HostileFiles()) {
        const QString path = dir.filePath(QString::fromLatin1(hostile.name) + QStringLiteral(".png"));
        QVERIFY(windowtest::WriteFile(path, hostile.make()));
        form.ColourList->SetItemIndex(1);
        QCOMPARE(form.ColourList->ItemIndex(), 1);
        QCOMPARE(Load(form, path), QString::fromStdString(vantile::MessageForDisplay(hostile.message)));
        QVERIFY2(form.Image1->GetPicture() == picture, hostile.name);
        QVERIFY2(form.Image2->GetPicture() == mapped, hostile.name);
        QCOMPARE(Entries(form), entries);
        QCOMPARE(form.ColourList->ItemIndex(), -1);
        QCOMPARE(form.Lines->toPlainText(), lines);
        QCOMPARE(indicators(), shown);
        QFile::remove(path);
    }
}

VANTILE_QTEST_MAIN(TestWindowHostile)
#include "tst_window_hostile.moc"
