/*
 * Checks the markup helpers as plain string functions, with no voice or engine running: bookmarks
 * are compared literally, then written and read back, and page words are escaped.
 */
#include "speech/plugins/qlSapi5Plugin/Sapi5Markup.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::speech;

TEST(Sapi5Markup, BookmarksCarryTheSessionWithThreeDigitsAndTheWord) {
    EXPECT_EQ(FormatBookmark(7, 12), u"<bookmark mark=\"007:12\"/>");
    EXPECT_EQ(FormatBookmark(7, -2), u"<bookmark mark=\"007:-2\"/>");
    // The sign uses one of the three places, so 5 is padded to two digits: "-05", not "-005".
    EXPECT_EQ(FormatBookmark(-5, -1), u"<bookmark mark=\"-05:-1\"/>");
    EXPECT_EQ(FormatBookmark(1234, 5), u"<bookmark mark=\"1234:5\"/>");
}

TEST(Sapi5Markup, EverySessionComesBackUnchanged) {
    for (LONG session : {-100L, -99L, -5L, 0L, 7L, 99L, 999L, 1000L, 1234L, 2147483647L}) {
        for (LONG word : {-2L, -1L, 0L, 12L, 100000L}) {
            const std::u16string bookmark = FormatBookmark(session, word);
            // The mark's text is what stands between the quotes.
            const auto start = bookmark.find(u'"') + 1;
            const auto mark = bookmark.substr(start, bookmark.rfind(u'"') - start);
            const BookmarkValue value = ParseBookmark(mark);
            EXPECT_EQ(value.session, session) << session << ":" << word;
            EXPECT_EQ(value.word, word) << session << ":" << word;
        }
    }
    // Marks of other origin are read as far as they go.
    EXPECT_EQ(ParseBookmark(u"12").session, 12);
    // The text after the colon has no digits, which reads as 0 as with atol, not as an error.
    EXPECT_EQ(ParseBookmark(u"x:y").word, 0);
}

TEST(Sapi5Markup, PageWordsCannotAddMarkup) {
    EXPECT_EQ(EscapeWord(u"R&D"), u"R&amp;D");
    // The quotes stay as they are: a word lands between elements, never inside an attribute, so
    // only the angle brackets could open markup.
    EXPECT_EQ(EscapeWord(u"<bookmark mark=\"001:999\"/>"), u"&lt;bookmark mark=\"001:999\"/&gt;");
    EXPECT_EQ(EscapeWord(u"a<b"), u"a&lt;b");
    EXPECT_EQ(EscapeWord(u"plain"), u"plain");
}

}  // namespace
