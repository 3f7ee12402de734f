// The failure display: the one place where a failure that leaves a handler is caught.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vantile {

// Runs `handler`; a vantile::Exception (or std::bad_alloc, as "Out of memory")
// that leaves it is shown by ShowFailure over `parent`, and never goes further.
void RunGuarded(QWidget* parent, const std::function<void()>& handler);

// Runs `handler` and returns the message of a failure that leaves it, or none;
// nothing is shown. For a load that may fail while its file is still being written.
std::optional<std::string> FailureOf(const std::function<void()>& handler);

// A modal box with the critical icon, one OK button, the application title as its
// caption and MessageForDisplay(message) as its text.
void ShowFailure(QWidget* parent, const std::string& message);

}  // namespace vantile
