#include "file_argument.h"

#include <QTimer>

#include "form_main.h"
#include "routes/native_name.h"

namespace vantile {

void OpenFileArgument(TForm1* form, const QByteArray& file) {
    if (file.isEmpty()) return;
    // The full name, as the chooser would give it: the watch and the copied command need it.
    const QByteArray full = AbsoluteNative(file);
    QTimer::singleShot(0, form, [form, full] { form->OpenNativeFile(full); });
}

}  // namespace vantile
