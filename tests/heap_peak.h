// Counts the bytes held through operator new, so a test can assert that a load
// stays within a bound by counting, not by timing. Linked into one test only: it
// replaces the global operator new and delete of its executable.
#pragma once

#include <cstddef>
#include <functional>

namespace pngtest {

// The most bytes held at once through operator new while `run` ran, beyond those
// held before it. zlib's own state (under 50 KiB) goes through malloc and is not seen.
std::size_t PeakHeapDuring(const std::function<void()>& run);

}  // namespace pngtest
