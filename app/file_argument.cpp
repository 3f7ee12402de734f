#include "file_argument.h"

#include <QTimer>

#include "form_main.h"
#include "load/early_picture.h"
#include "routes/native_name.h"

namespace vantile {

std::unique_ptr<EarlyPicture> ReadFileArgumentEarly(const QByteArray& file) {
    return file.isEmpty() ? nullptr : EarlyPicture::Start(AbsoluteNative(file));
}

void OpenFileArgument(TForm1* form, const QByteArray& file) { OpenFileArgument(form, file, nullptr); }

void OpenFileArgument(TForm1* form, const QByteArray& file, std::unique_ptr<EarlyPicture> early) {
    if (file.isEmpty()) return;
    // The full name, as the chooser would give it: the watch and the copied command need it.
    const QByteArray full = AbsoluteNative(file);
    form->TakeEarlyPicture(std::move(early));
    QTimer::singleShot(0, form, [form, full] { form->OpenNativeFile(full); });
}

}  // namespace vantile
