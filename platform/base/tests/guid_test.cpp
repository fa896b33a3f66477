/*
 * Checks parsing, formatting, comparison and hashing of GUIDs against a constant that is itself
 * parsed at compile time, so a parser that refused it would stop the build.
 */
#include "platform/base/guid.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

constexpr GUID kConfigLib = MakeGuid("C247DF49-DF39-4B13-A2AA-148AF59EC4D4");

TEST(Guid, ParsesBracedAndBareFormsInAnyCase) {
    for (const char* text :
         {"{C247DF49-DF39-4B13-A2AA-148AF59EC4D4}", "C247DF49-DF39-4B13-A2AA-148AF59EC4D4",
          "{c247df49-df39-4b13-a2aa-148af59ec4d4}"}) {
        auto g = vl::guid::Parse(std::string_view(text));
        ASSERT_TRUE(g) << text;
        EXPECT_EQ(*g, kConfigLib) << text;
    }
    EXPECT_EQ(vl::guid::Parse(std::u16string_view(u"{C247DF49-DF39-4B13-A2AA-148AF59EC4D4}")),
              kConfigLib);
}

TEST(Guid, RejectsMalformedText) {
    // The first four have wrong lengths (32 characters without dashes, 37 without the closing
    // brace). The others have the right length but a G as a digit, round brackets for braces, or a
    // plus in a dash's place.
    for (const char* text :
         {"", "{}", "C247DF49DF394B13A2AA148AF59EC4D4", "{C247DF49-DF39-4B13-A2AA-148AF59EC4D4",
          "C247DF49-DF39-4B13-A2AA-148AF59EC4DG", "(C247DF49-DF39-4B13-A2AA-148AF59EC4D4)",
          "C247DF49+DF39-4B13-A2AA-148AF59EC4D4"}) {
        EXPECT_FALSE(vl::guid::Parse(std::string_view(text))) << text;
    }
}

TEST(Guid, FormatsUpperCaseWithAndWithoutBraces) {
    EXPECT_EQ(vl::guid::Format(kConfigLib), "{C247DF49-DF39-4B13-A2AA-148AF59EC4D4}");
    EXPECT_EQ(vl::guid::Format(kConfigLib, false), "C247DF49-DF39-4B13-A2AA-148AF59EC4D4");
    EXPECT_EQ(vl::guid::FormatWide(GUID_NULL), u"{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, ComparesAndHashesByValue) {
    // Differs from the first only in the last byte, D5 against D4, so the comparison has to reach
    // the end of Data4.
    constexpr GUID other = MakeGuid("C247DF49-DF39-4B13-A2AA-148AF59EC4D5");
    EXPECT_NE(kConfigLib, other);
    EXPECT_LT(kConfigLib, other);
    std::unordered_set<GUID> set{kConfigLib, other, kConfigLib};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
