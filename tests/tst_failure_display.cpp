/*
 * Throws failures of several kinds through vantile::RunGuarded and checks the message box that
 * each one opens. The box is modal and holds up the guard, so RunAndReadBox starts a timer first;
 * its callback runs inside the box's event loop, copies what is shown into a ShownBox and presses
 * OK, which lets the guard return. Each data row pairs a throwing handler with the exact text
 * expected, and the last test checks that a handler that throws nothing opens no box.
 */
#include <filesystem>
#include <system_error>

#include <QMessageBox>
#include <QPushButton>

#include "app/controls/failure_display.h"
#include "pipeline/failures.h"
#include "qt_test_main.h"

namespace {

// When no box opens the defaults stay, so shown has to be checked before the other fields mean
// anything.
struct ShownBox {
    bool shown = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
};

// Runs `handler` under the guard; reads the box that opens and presses its OK with the mouse.
ShownBox RunAndReadBox(const std::function<void()>& handler) {
    ShownBox seen;
    // A local timer: when no box opens it dies unfired with this function.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        // Everything is copied before OK is pressed, since the box may be gone once it closes.
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        // Records every button, so one beside OK would fail the comparison.
        for (QAbstractButton* b : box->buttons()) seen.buttons.append(box->standardButton(b));
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    // Must be started before the guard is called, which blocks while a box is open. At zero delay
    // it fires as soon as an event loop runs.
    timer.start(0);
    vantile::RunGuarded(nullptr, handler);
    return seen;
}

}  // namespace

class TestFailureDisplay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Lines")); }
    void failureShownInCriticalBox_data();
    void failureShownInCriticalBox();
    void noFailureNoBox();
};

void TestFailureDisplay::failureShownInCriticalBox_data() {
    // The column holds functions, not exceptions, so each failure is thrown with its own type from
    // inside the guard.
    QTest::addColumn<std::function<void()>>("handler");
    QTest::addColumn<QString>("text");
    QTest::newRow("open failure gets a full stop")
        << std::function<void()>([] { throw vantile::EFOpenError("/tmp/none.png"); })
        << "Cannot open file /tmp/none.png.";
    QTest::newRow("out of memory from the allocator")
        << std::function<void()>([] { throw std::bad_alloc(); }) << "Out of memory.";
    // The expected text comes from Message() itself, so this row checks that nothing is appended,
    // not the wording.
    QTest::newRow("a message ending in a full stop gets none")
        << std::function<void()>([] { throw vantile::EPNGInvalidFileHeader(); })
        << QString::fromStdString(vantile::EPNGInvalidFileHeader().Message());
    QTest::newRow("a message ending in ')' gets none")
        << std::function<void()>([] { throw vantile::EPNGZLIBError("data error (-3)"); })
        << QString::fromStdString(vantile::EPNGZLIBError("data error (-3)").Message());
    // Not the program's own failures, but shown like them rather than ending the program.
    QTest::newRow("no thread can start")
        << std::function<void()>([] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); })
        << "Resource temporarily unavailable.";
    // The message ends in "]", code 93 and so above the 46 of ".", and gets a full stop after the
    // bracket.
    QTest::newRow("a file system error")
        << std::function<void()>([] {
               throw std::filesystem::filesystem_error("status", "/srv/led",
                                                       std::make_error_code(std::errc::permission_denied));
           })
        << "filesystem error: status: Permission denied [/srv/led].";
}

void TestFailureDisplay::failureShownInCriticalBox() {
    QFETCH(std::function<void()>, handler);
    QFETCH(QString, text);
    const ShownBox box = RunAndReadBox(handler);
    QVERIFY(box.shown);
    QCOMPARE(box.title, QStringLiteral("Lines"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

void TestFailureDisplay::noFailureNoBox() {
    // After a failure the next handler runs as ever.
    QVERIFY(RunAndReadBox([] { throw std::system_error(std::make_error_code(std::errc::io_error)); }).shown);
    // Tells a handler that ran without failing from one the guard never called; both would show no
    // box.
    bool ran = false;
    QVERIFY(!RunAndReadBox([&] { ran = true; }).shown);
    QVERIFY(ran);
}

VANTILE_QTEST_MAIN(TestFailureDisplay)
#include "tst_failure_display.moc"
