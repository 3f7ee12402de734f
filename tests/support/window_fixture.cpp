/*
 * Carries out the window tests' shared set-up steps, with the window in form_ and the files in
 * dir_.
 */
#include "window_fixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QtTest>

#include "app/routes/file_watch.h"
#include "tests/window_script.h"

namespace windowtest {

void WindowFixture::StartCase() {
    // QVERIFY returns only from the function it stands in, so after a failure here the caller
    // still goes on.
    QVERIFY(dir_.isValid());
    QCoreApplication::setApplicationName(QStringLiteral("Lines"));
}

void WindowFixture::OpenWindow() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void WindowFixture::WatchOnTheTestClock() {
    // Searches the window's children, so OpenWindow must come first, and each new window needs
    // this call again.
    auto* watch = form_->findChild<vantile::FileWatch*>();
    QVERIFY(watch != nullptr);
    watch->UseTimers(clock_.Timers());
}

void WindowFixture::WritePictures() {
    QVERIFY(WriteFile(Path("a.png"), PictureA()));
    QVERIFY(WriteFile(Path("b.png"), PictureB()));
    QVERIFY(QImage(4, 3, QImage::Format_RGB32).save(Path("c.bmp"), "BMP"));
}

}  // namespace windowtest
