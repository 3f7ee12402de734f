// The failure display: the one place where a failure that leaves a handler is caught.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace vantile {

// Runs `handler`; a vantile::Exception (or std::bad_alloc, as "Out of memory")
// that leaves it is shown by ShowFailure over `parent`, and never goes further.
void RunGuarded(QWidget* parent, const std::function<void()>& handler);

// A modal box with the critical icon, one OK button, the application title as its
// caption and MessageForDisplay(message) as its text.
void ShowFailure(QWidget* parent, const std::string& message);

}  // namespace vantile
