// Start-up: the application object, the one window, the message loop.
#include <QApplication>
#include <QIcon>

#include "application_title.h"
#include "file_argument.h"
#include "form_main.h"
#include "window_frame.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The title labels failure boxes. applicationDisplayName stays unset: on X11 Qt
    // would append it to the window caption.
    QCoreApplication::setApplicationName(vantile::ApplicationTitle(QCoreApplication::applicationFilePath()));
    QGuiApplication::setDesktopFileName(QStringLiteral("vantile"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/main_icon.ico")));

    TForm1 form;
    vantile::PlaceAtDesktopCentre(&form);
    form.show();
    vantile::ForbidDragResize(&form);
    vantile::OpenFileArgument(&form, QCoreApplication::arguments().mid(1));
    // Closing the window (Exit, the close button, Alt+F4) ends the loop with 0.
    return application.exec();
}
