/*
 * Checks how clsGran decides from Gran.ini whether a URL path is covered and which voice goes with
 * it. Each check writes a file, sets folder, id and path, then calls GranRules before reading
 * SetVoice.
 */
#include "settings/Config/clsGran.h"

#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

using Gran = testing::DataFolderTest;

TEST_F(Gran, IncludeAndExcludeRules) {
    // With I2=/sport/ and V2=7, /sport/a is covered with voice 7. Adding E1=/a turns the answer to
    // no, yet the voice stays 7. An empty I1 or E1 ends its list, so the I2 or E2 after it is not
    // tried. Matching heeds letter case.
    struct Case {
        const char* file;
        const char16_t* url;
        bool covered;
        int voice;
    } cases[] = {
        {"[000007-Include]\r\nI1=/news/\r\nI2=/sport/\r\nV2=7\r\n", u"http://x.test/sport/a", true,
         7},
        {"[000007-Include]\r\nI1=/news/\r\nI2=/sport/\r\nV2=7\r\n[000007-Exclude]\r\nE1=/a\r\n",
         u"http://x.test/sport/a", false, 7},
        {"[000007-Include]\r\nI1=/news/\r\nI2=/sport/\r\nV2=7\r\n[000007-Exclude]\r\nE1=/b\r\n",
         u"http://x.test/sport/a", true, 7},
        {"[000007-Include]\r\nI1=\r\nI2=/sport/\r\nV2=7\r\n", u"http://x.test/sport/a", false, 0},
        {"[000007-Include]\r\nI1=*Sport*\r\n", u"http://x.test/Sport/a", true, 0},
        {"[000007-Include]\r\nI1=*Sport*\r\n", u"http://x.test/sport/a", false, 0},
        {"[000007-Include]\r\nI1=x\r\nV1=\r\n", u"x", true, 0},
        {"[000007-Include]\r\nI1=*\r\nV1=3\r\n", u"anything", true,
         3},  // nothing left: matches all
        {"[000007-Include]\r\nI1=/a\r\nV1=2\r\n[000007-Exclude]\r\nE1=\r\nE2=/a\r\n", u"/a", true,
         2},
        {"[other-Include]\r\nI1=/a\r\n", u"/a", false, 0},
        {"", u"/a", false, 0},
    };
    for (const auto& c : cases) {
        Put(u"Gran.ini", c.file);
        // A new object for each case, so no voice carries over from the one before.
        clsGran gran;
        gran.DataFolder(folder);
        gran.SetID(u"000007");
        gran.URLPath(c.url);
        EXPECT_EQ(gran.GranRules(), c.covered) << c.file;
        EXPECT_EQ(gran.SetVoice(), c.voice) << c.file;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Gran, ABadVoiceIsShownAndAnswersNo) {
    Put(u"gran.ini", "[1-Include]\r\nI1=/a\r\nV1=seven\r\n");
    clsGran gran;
    gran.DataFolder(folder);
    gran.SetID(u"1");
    gran.URLPath(u"/a");
    // I1 matches, but V1=seven is not a number; the error is shown in a box and the answer becomes
    // no.
    EXPECT_FALSE(gran.GranRules());
    EXPECT_EQ(gran.SetVoice(), 0);
    ExpectOneBox(u"clsGran.GranRules", u"Error Number: 13\r\nError Description: Type mismatch",
                 desktop::kCritical);
}

}  // namespace
}  // namespace vl::config
