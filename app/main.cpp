// Start-up: the application object, the one window, the message loop.
#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <memory>
#include <string>

#include "application_title.h"
#include "command_line.h"
#include "controls/event_bindings.h"
#include "controls/failure_display.h"
#include "deferred_icons.h"
#include "file_argument.h"
#include "form_main.h"
#include "load/early_picture.h"
#include "no_settings.h"
#include "version.h"
#include "window_frame.h"

namespace {

constexpr int kExitUsage = 2;

// Written and flushed, or exit status 1 when standard output takes nothing.
int PrintAndExit(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Before the application object, which would want a display.
    const vantile::StartOptions options = vantile::ParseStartArguments(argc, argv);
    if (!options.usage_error.empty()) {
        std::fprintf(stderr, "vantile: %s\n%s\n", options.usage_error.c_str(), vantile::StartUsageLine().c_str());
        return kExitUsage;
    }
    if (options.help) return PrintAndExit(vantile::StartHelpText());
    if (options.version) return PrintAndExit(vantile::StartVersionText());

    // Read beside the application's and the window's making; shown once the window is.
    std::unique_ptr<vantile::EarlyPicture> early =
        options.file ? vantile::ReadFileArgumentEarly(QByteArray::fromStdString(*options.file)) : nullptr;

    QApplication application(argc, argv);
    vantile::KeepNoSettings();
    vantile::DeferStandardIcons();
    // The title labels failure boxes. applicationDisplayName stays unset: on X11 Qt
    // would append it to the window caption.
    QCoreApplication::setApplicationName(vantile::ApplicationTitle(QCoreApplication::applicationFilePath()));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(vantile::kVersion));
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
    // The size hints first: the frame that centring asks for depends on them.
    vantile::ForbidDragResize(form.get());
    vantile::PlaceAtDesktopCentre(form.get());
    form->show();
    // The bytes of argv: Qt's arguments() would turn a name that is not UTF-8 into another.
    if (options.file) vantile::OpenFileArgument(form.get(), QByteArray::fromStdString(*options.file), std::move(early));
    // Closing the window (Exit, the close button, Alt+F4) ends the loop with 0.
    return application.exec();
}
