// The rule by which a failure's message is shown: a "." is appended when the text
// is not empty and its last character's code is above that of "." (46).
#include <gtest/gtest.h>

#include "pipeline/failures.h"

using namespace vantile;

namespace {

struct DisplayCase {
    const char* name;
    const char* message;
    const char* shown;
};

class FullStopRule : public testing::TestWithParam<DisplayCase> {};

TEST_P(FullStopRule, AppendsOnlyAfterCharactersAboveFullStop) {
    EXPECT_EQ(MessageForDisplay(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FullStopRule,
    testing::Values(DisplayCase{"Letter", "Out of memory", "Out of memory."},
                    DisplayCase{"FullStop", "ends in a stop.", "ends in a stop."},           // 46: not above itself
                    DisplayCase{"Parenthesis", "(crc error)", "(crc error)"},              // ")" is 41
                    DisplayCase{"Exclamation", "careful!", "careful!"},                    // 33
                    DisplayCase{"Comma", "a list,", "a list,"},                            // 44
                    DisplayCase{"Space", "trailing space ", "trailing space "},            // 32
                    DisplayCase{"Slash", "ends in a slash/", "ends in a slash/."},         // 47, the first above
                    DisplayCase{"Digit", "code 7", "code 7."},                             // 55
                    DisplayCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.name); });

}  // namespace
