/*
 * Checks the string functions on their results and on the error raised for bad arguments.
 */
#include "platform/vb/strings.h"

#include <gtest/gtest.h>

#include "platform/vb/error.h"

namespace {

using namespace vl::vb;
using Pieces = std::vector<std::u16string>;

TEST(Strings, TrimRemovesOnlyBlanks) {
    EXPECT_EQ(Trim(u"  a b  "), u"a b");
    EXPECT_EQ(Trim(u"\ta\t"), u"\ta\t");
    EXPECT_EQ(Trim(u"   "), u"");
    EXPECT_EQ(LTrim(u"  a "), u"a ");
    EXPECT_EQ(RTrim(u"  a "), u"  a");
}

TEST(Strings, PiecesCountInUtf16UnitsFromOne) {
    const std::u16string s = u"h\u00e9llo\U0001F600!";  // the emoji is two units
    EXPECT_EQ(Left(s, 2), u"h\u00e9");
    EXPECT_EQ(Right(s, 3), u"\U0001F600!");
    EXPECT_EQ(Left(s, 99), s);
    EXPECT_EQ(Mid(s, 2, 3), u"\u00e9ll");
    EXPECT_EQ(Mid(s, 6), u"\U0001F600!");
    EXPECT_EQ(Mid(s, 99), u"");
    EXPECT_EQ(InStr(s, u"l"), 3);
    // The start position is itself searched: the second "l" is at 4, so starting at 4 finds it and
    // starting at 5 does not.
    EXPECT_EQ(InStr(4, s, u"l"), 4);
    EXPECT_EQ(InStr(5, s, u"l"), 0);
    EXPECT_EQ(InStr(s, u""), 1);
    EXPECT_EQ(InStr(s, u"L"), 0);  // binary comparison
    EXPECT_EQ(InStrRev(s, u"l"), 4);
    EXPECT_EQ(LCase(u"\u00c9A"), u"\u00e9a");
    EXPECT_EQ(UCase(u"\u00e9a"), u"\u00c9A");
}

TEST(Strings, BadArgumentsRaiseError5) {
    // The unary plus turns each lambda into a plain function pointer, giving the braced list one
    // element type.
    for (auto call : {+[] { Left(u"a", -1); }, +[] { Right(u"a", -1); }, +[] { Mid(u"a", 0); },
                      +[] { Mid(u"a", 1, -1); }, +[] { InStr(0, u"a", u"a"); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), 5);
        }
    }
}

TEST(Strings, ReplaceAndSplit) {
    EXPECT_EQ(Replace(u"www.www.x", u"www.", u""), u"x");
    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // last "a" is left over.
    EXPECT_EQ(Replace(u"aaa", u"aa", u"b"), u"ba");
    EXPECT_EQ(Replace(u"abc", u"", u"x"), u"abc");
    EXPECT_EQ(Split(u"a,b,,c", u","), (Pieces{u"a", u"b", u"", u"c"}));
    EXPECT_EQ(Split(u"x=y=z", u"="), (Pieces{u"x", u"y", u"z"}));
    EXPECT_EQ(Split(u",", u","), (Pieces{u"", u""}));
    // Empty text gives no pieces at all, while a lone separator gives two empty ones.
    EXPECT_EQ(Split(u"", u","), Pieces{});
    EXPECT_EQ(Split(u"abc", u""), Pieces{u"abc"});
}

}  // namespace
