#include "controls/failure_display.h"

#include <new>

#include <QCoreApplication>
#include <QMessageBox>

#include "pipeline/failures.h"

namespace vantile {

void RunGuarded(QWidget* parent, const std::function<void()>& handler) {
    // The message is taken out before the box opens, so the exception is gone by then.
    if (const std::optional<std::string> message = FailureOf(handler)) ShowFailure(parent, *message);
}

std::optional<std::string> FailureOf(const std::function<void()>& handler) {
    std::string message;
    try {
        handler();
        return std::nullopt;
    } catch (const Exception& failure) {
        message = failure.Message();
    } catch (const std::bad_alloc&) {
        message = EOutOfMemory().Message();
    } catch (const std::exception& failure) {
        // Not ours, but it must not unwind through Qt's event loop either.
        message = failure.what();
    }
    return message;
}

void ShowFailure(QWidget* parent, const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    QString::fromStdString(MessageForDisplay(message)), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    // Where no window manager hands the activation back, the window takes it itself.
    if (parent != nullptr) parent->window()->activateWindow();
}

}  // namespace vantile
