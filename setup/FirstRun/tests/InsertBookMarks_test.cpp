// The page text as speech markup: a bookmark at every blank, the end mark, markup characters
// escaped so that they are read.
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "setup/FirstRun/InsertBookMarks.h"

namespace {

TEST(InsertBookmarkTags, MarksEveryBlankAndEndsWithTheEndMark) {
    const struct {
        std::u16string text, markup;
    } cases[] = {
        {u"a b c", u"a<bookmark mark ='1'/>b<bookmark mark ='2'/>c<bookmark mark ='999999999'/>"},
        {u"", u"<bookmark mark ='999999999'/>"},
        {u"a  b", u"a<bookmark mark ='1'/><bookmark mark ='2'/>b<bookmark mark ='999999999'/>"},
        {u"x<y & z",
         u"x&lt;y<bookmark mark ='1'/>&amp;<bookmark mark ='2'/>z"
         u"<bookmark mark ='999999999'/>"},
        {u"end ", u"end<bookmark mark ='1'/><bookmark mark ='999999999'/>"},
        {u"line\r\nbreak", u"line\r\nbreak<bookmark mark ='999999999'/>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vl::firstrun::InsertBookmarkTags(c.text, u" "), c.markup)
            << vl::text::ToUtf8(c.text);
}

}  // namespace
