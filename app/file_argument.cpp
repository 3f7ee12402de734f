#include "file_argument.h"

#include <QFileInfo>
#include <QTimer>

#include "form_main.h"

namespace vantile {

QString FileArgument(const QStringList& arguments) {
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--")) return arguments.value(i + 1);
        if (!arguments.at(i).startsWith(u'-')) return arguments.at(i);
    }
    return {};
}

void OpenFileArgument(TForm1* form, const QStringList& arguments) {
    const QString file = FileArgument(arguments);
    if (file.isEmpty()) return;
    // The full name, as the chooser would give it: the watch and the copied command need it.
    const QString full = QFileInfo(file).absoluteFilePath();
    QTimer::singleShot(0, form, [form, full] { form->OpenFile(full); });
}

}  // namespace vantile
