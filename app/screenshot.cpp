// Draws the window as it looks right after start into a PNG, for the README:
//   xvfb-run -a build/app/vantile_screenshot docs/window.png
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QTimer>

#include "deferred_icons.h"
#include "form_main.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) return 2;
    vantile::DeferStandardIcons();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/main_icon.ico")));
    TForm1 form;
    form.show();
    QTimer::singleShot(300, [&] { application.exit(form.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1); });
    return application.exec();
}
