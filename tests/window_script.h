// Drives the window's modal widgets (chooser, message boxes) with real key and mouse
// events while the handler that opened them waits in its modal loop.
#pragma once

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include "tests/support/png_writer.h"

namespace windowtest {

// The modal widget once it is the active window, as a person meets it: keys and
// clicks reach a box once it is in front. On a busy machine the window system may
// activate a box after it was shown; acted on before, the box would take that late
// activation from the window after it closed, and keys typed into it would miss it.
inline QWidget* ActiveModal() {
    QWidget* modal = QApplication::activeModalWidget();
    return modal != nullptr && modal->isActiveWindow() ? modal : nullptr;
}

// Closes every modal widget that opens while it lives (a chooser the step opened,
// say), polling every 50 ms.
class ModalCloser {
public:
    ModalCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* modal = ActiveModal()) modal->close();
        });
        timer_.start(50);
    }

private:
    QTimer timer_;
};

// Runs one step on each modal widget that opens, in order, once it is active,
// polling every 20 ms.
class ModalScript {
public:
    using Step = std::function<void(QWidget* modal)>;
    explicit ModalScript(QList<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = ActiveModal();
            if (modal == nullptr || modal == last_ || steps_.isEmpty()) return;
            last_ = modal;
            steps_.takeFirst()(modal);
        });
        timer_.start(20);
    }
    // Steps that found no widget to act on.
    qsizetype Remaining() const { return steps_.size(); }

private:
    QList<Step> steps_;
    QPointer<QWidget> last_;
    QTimer timer_;
};

// The chooser: replace its name box's text with `name` by keys, then Enter.
inline ModalScript::Step Choose(const QString& name) {
    return [name](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY2(dialog != nullptr, "the chooser is not the modal widget");
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        // The folder is read in the background, and while the name box lacks the focus
        // each change of the list's selection (the remembered file's row, once read)
        // rewrites its text: click into it first, as a person would.
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->model()->rowCount(list->rootIndex()) > 0);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, name);
        QCOMPARE(edit->text(), name);
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

// The chooser (or any dialog) cancelled with Escape.
inline ModalScript::Step Cancel() {
    return [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); };
}

// A message box: its text into `text`, then its OK clicked with the mouse.
inline ModalScript::Step ReadBox(QString* text) {
    return [text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY2(box != nullptr, "no message box opened");
        *text = box->text();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    };
}

// Every message box that opens while it lives: its text kept, its OK clicked.
class BoxWatch {
public:
    BoxWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(ActiveModal());
            if (box == nullptr || box == last_) return;
            last_ = box;
            texts_.append(box->text());
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        timer_.start(20);
    }
    const QStringList& Texts() const { return texts_; }

private:
    QStringList texts_;
    QPointer<QMessageBox> last_;
    QTimer timer_;
};

// Picture "A", 16 x 2: row 0 red x 8 then white x 8, row 1 black. Its entries are
// "0000FF - 14", "FFFFFF - 0", "000000 - 15"; its codes -1229782942255939584 and -1.
inline pngtest::Bytes PictureA() {
    return pngtest::MakePng(pngtest::RgbImage(16, 2, [](std::uint32_t x, std::uint32_t y) {
        return y == 1 ? 0x000000u : x < 8 ? 0xFF0000u : 0xFFFFFFu;
    }));
}

// Picture "B", 1 x 1 of red 0x12, green 0x34, blue 0x56; widened with white. Its
// entries are "563412 - 9", "FFFFFF - 0".
inline pngtest::Bytes PictureB() {
    return pngtest::MakePng(pngtest::RgbImage(1, 1, [](std::uint32_t, std::uint32_t) { return 0x123456u; }));
}

// The texts of the list's rows, top to bottom.
inline QStringList ListedEntries(const QAbstractItemModel* model) {
    QStringList listed;
    for (int row = 0; row < model->rowCount(); ++row) listed.append(model->index(row, 0).data().toString());
    return listed;
}

// Writes `bytes` to `path`.
inline bool WriteFile(const QString& path, const pngtest::Bytes& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

}  // namespace windowtest
