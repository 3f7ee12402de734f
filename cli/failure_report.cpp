/*
 * Runs the command's work and turns the failures it throws into a message on standard error and a
 * failing exit status.
 */
#include "failure_report.h"

#include <unistd.h>

#include <exception>
#include <new>

#include "pipeline/failures.h"

namespace vantile::cli {

void Tell(const std::string& text) { [[maybe_unused]] auto ignored = ::write(STDERR_FILENO, text.data(), text.size()); }

int RunTellingFailures(const std::function<int()>& run, const std::string& current, bool several) {
    // Called only once something is thrown, so `current`, which the run may change as it goes,
    // names the file in hand at that time.
    const auto where = [&] { return several ? current + ": " : std::string(); };
    try {
        return run();
    } catch (const EWriteError& e) {
        // A failed write concerns the output, so no picture is named.
        Tell("vantile-lines: " + e.Message() + "\n");
    } catch (const Exception& e) {
        Tell(where() + MessageForDisplay(e.Message()) + "\n");
    } catch (const std::bad_alloc&) {
        Tell(where() + MessageForDisplay(EOutOfMemory().Message()) + "\n");
    } catch (const std::exception& e) {
        // No thread to start, a file system's own failure: told, not an abort.
        Tell(std::string("vantile-lines: ") + e.what() + "\n");
    }
    return kExitFailed;
}

}  // namespace vantile::cli
