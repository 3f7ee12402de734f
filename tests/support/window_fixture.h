// What the window tests start from: a temporary folder for their files and a new
// window for each test function, shown and active.
#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "app/form_main.h"
#include "tests/support/watch_clock.h"

namespace windowtest {

// A base of the test class, beside QObject; its functions are called from the
// test class's own initTestCase, init and cleanup.
class WindowFixture {
protected:
    // The folder is there, and the application named as the program names itself.
    void StartCase();
    // A new window, shown and active.
    void OpenWindow();
    void CloseWindow() { form_.reset(); }
    // The window's file watch waits on clock_ from now on, not on the real clock.
    void WatchOnTheTestClock();
    // "a.png" (picture "A"), "b.png" (picture "B") and "c.bmp", a picture but no PNG.
    void WritePictures();
    // `name` in the temporary folder.
    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    QTemporaryDir dir_;
    WatchClock clock_;  // outlives the window's timers
    std::unique_ptr<TForm1> form_;
};

}  // namespace windowtest
