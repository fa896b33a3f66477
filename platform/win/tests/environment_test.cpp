/*
 * Runs ExpandEnvironmentStrings over a table of texts, against variables that the test sets in its
 * own process and removes at the end.
 */
#include "platform/win/environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct ExpandCase {
    const char16_t* text;
    const char16_t* expanded;
    const char* why;
};

TEST(Environment, ExpandsSetVariablesAndKeepsTheRest) {
    setenv("VL_ENV_TEST_A", "alpha", 1);
    setenv("VL_ENV_TEST_EMPTY", "", 1);
    unsetenv("VL_ENV_TEST_UNSET");
    // In the case of two names and three signs, the first pair encloses an unset name, so its
    // opening sign and name are kept as text. The second sign is then free to pair with the third,
    // and that reference gives "alpha".
    const ExpandCase cases[] = {
        {u"x%VL_ENV_TEST_A%y", u"xalphay", "a set variable is replaced"},
        {u"%vl_env_test_a%", u"alpha", "names match without regard to case"},
        {u"[%VL_ENV_TEST_EMPTY%]", u"[]", "an empty value is still a value"},
        {u"%VL_ENV_TEST_UNSET%", u"%VL_ENV_TEST_UNSET%", "an unset name keeps its signs"},
        {u"%VL_ENV_TEST_UNSET%VL_ENV_TEST_A%", u"%VL_ENV_TEST_UNSETalpha",
         "the closing sign of an unset name opens the next reference"},
        {u"100%", u"100%", "a sign without a partner stays"},
        {u"%%", u"%%", "two signs name nothing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vl::win::ExpandEnvironmentStrings(c.text), c.expanded) << c.why;
    unsetenv("VL_ENV_TEST_A");
    unsetenv("VL_ENV_TEST_EMPTY");
}

}  // namespace
