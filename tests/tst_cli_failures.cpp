// How vantile-lines tells what ends a run: every failure thrown, the project's
// own or the library's and the system's, is a message and exit status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "cli/failure_report.h"
#include "pipeline/failures.h"

namespace {

// Each row throws one exception inside RunTellingFailures and compares the exact stderr text and
// the returned status; a last call checks the path on which nothing is thrown.
TEST(CliFailures, EveryFailureIsToldWithStatusOne) {
    struct Case {
        const char* what;
        // Holds the throw back until the loop calls it, so building the table raises nothing.
        std::function<void()> fail;
        // With true, a load failure starts with the input's name, "b.png: "; the write and thread
        // rows also set it, yet expect no such prefix.
        bool several;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"load", [] { throw vantile::EPNGInvalidFileHeader(); }, false,
         vantile::MessageForDisplay(vantile::EPNGInvalidFileHeader().Message()) + "\n"},
        {"load of one of several", [] { throw vantile::EFOpenError("b.png"); }, true,
         "b.png: " + vantile::MessageForDisplay(vantile::EFOpenError("b.png").Message()) + "\n"},
        {"write", [] { throw vantile::EWriteError("out.h: No space left on device"); }, true,
         "vantile-lines: cannot write output: out.h: No space left on device\n"},
        {"memory", [] { throw std::bad_alloc(); }, false, "Out of memory.\n"},
        // What the library and the system throw besides.
        {"no thread", [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread"); },
         true, "vantile-lines: thread: Resource temporarily unavailable\n"},
        {"file system",
         [] { throw std::filesystem::filesystem_error("cannot stat", std::make_error_code(std::errc::permission_denied)); },
         false, "vantile-lines: filesystem error: cannot stat: Permission denied\n"},
        {"other", [] { throw std::length_error("basic_string::append"); }, false, "vantile-lines: basic_string::append\n"},
    };
    for (const Case& c : cases) {
        // Paired with GetCapturedStderr in every round, since gtest allows one stderr capture at a
        // time.
        testing::internal::CaptureStderr();
        const int status = vantile::cli::RunTellingFailures(
            [&] {
                c.fail();
                // Gives the lambda its int result; were a throw missing, status would be 0 and the
                // check for 1 would fail.
                return 0;
            },
            "b.png", c.several);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.told) << c.what;
        EXPECT_EQ(status, 1) << c.what;
    }
    // Without an exception the callable's own status comes back unchanged, here 2 rather than 0 or
    // 1.
    EXPECT_EQ(vantile::cli::RunTellingFailures([] { return 2; }, "", false), 2);
}

}  // namespace
