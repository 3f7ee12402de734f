// Start-up: the application object, the one window, the message loop.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QIcon>

#include "application_title.h"
#include "event_bindings.h"
#include "failure_display.h"
#include "form_main.h"
#include "window_frame.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The title labels failure boxes. applicationDisplayName stays unset: on X11 Qt
    // would append it to the window caption.
    QCoreApplication::setApplicationName(vantile::ApplicationTitle(QCoreApplication::applicationFilePath()));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantile"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/main_icon.ico")));

    std::unique_ptr<TForm1> form;
    try {
        form = std::make_unique<TForm1>();
    } catch (const vantile::LayoutFault& fault) {
        // The program's own fault: said on standard error and in a box, and no window opens.
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), fault.what());
        vantile::ShowFailure(nullptr, fault.what());
        return 1;
    }
    vantile::PlaceAtDesktopCentre(form.get());
    form->show();
    vantile::ForbidDragResize(form.get());
    // Closing the window (Exit, the close button, Alt+F4) ends the loop with 0.
    return application.exec();
}
