/*
 * Checks that a site identifier is found in the list of screen-read sites with or without its
 * leading zeros. The tests write the list into their data folder, name that folder with
 * DataFolder, hand in an identifier with GetID and then ask CheckSR. The file is read when CheckSR
 * is called, so trouble with the list shows up there, as message boxes.
 */
#include "settings/Config/clsSRSites.h"

#include "platform/base/text.h"
#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

using SRSites = testing::DataFolderTest;

TEST_F(SRSites, IdentifiersAreComparedWithSixDigits) {
    // The identifier is the trimmed text between the first and second equals sign: " abc " is
    // found as abc, and 000007=extra as 7.
    Put(u"SRSites.ini",
        "[ScreenReadSites]\r\nsite1=000042\r\nsite2=000100\r\nsite3= abc \r\n"
        "site4=000007=extra\r\n");
    struct Case {
        const char16_t* id;
        bool listed;
    } cases[] = {{u"42", true},  {u"000042", true}, {u"420", false}, {u"100", true},
                 {u"abc", true}, {u"7", true},      {u"", false},    {u"43", false}};
    clsSRSites sr;
    sr.DataFolder(folder);
    for (const auto& c : cases) {
        sr.GetID(c.id);
        EXPECT_EQ(sr.CheckSR(), c.listed) << text::ToUtf8(c.id);
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SRSites, LinesWithoutAnIdentifierAreShownAndListNothing) {
    Put(u"SRsites.ini", "[screenreadsites]\r\n\r\nsite=toolong7\r\n  \r\nsite=000005\r\n");
    clsSRSites sr;
    sr.DataFolder(folder);
    sr.GetID(u"");
    EXPECT_FALSE(sr.CheckSR());
    sr.GetID(u"5");
    EXPECT_TRUE(sr.CheckSR());
    auto boxes = Boxes();
    // Both questions read the list anew. The header and the over-long toolong7 give one box per
    // read, the blank lines none: 2 x 2 = 4.
    ASSERT_EQ(boxes.size(), 4u);                            // two bad lines, two questions
    EXPECT_EQ(boxes[0].text, u"Subscript out of range 9");  // the header in another case
    EXPECT_EQ(boxes[1].text,
              u"Multiple-step operation generated errors. Check each status value. -2147217887");
}

TEST_F(SRSites, BlankLinesAreSkippedWithoutABox) {
    Put(u"SRsites.ini", "[ScreenReadSites]\r\n\r\nsite=000042\r\n \t \r\n\r\n");
    clsSRSites sr;
    sr.DataFolder(folder);
    sr.GetID(u"42");
    EXPECT_TRUE(sr.CheckSR());
    sr.GetID(u"");
    EXPECT_FALSE(sr.CheckSR());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SRSites, AListThatCannotBeReadListsNothing) {
    clsSRSites sr;
    sr.DataFolder(folder);
    sr.GetID(u"1");
    EXPECT_FALSE(sr.CheckSR());
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(win::files::CreateFolder(File(u"SRsites.ini")), ERROR_SUCCESS);
    // A missing list stays silent and is not remembered; a folder under its name is a failed read,
    // which is shown.
    EXPECT_FALSE(sr.CheckSR());
    ExpectOneBox(u"Config", u"Unable to process Screen Read sites.\r\nPlease contact support.",
                 desktop::kOkOnly);
}

}  // namespace
}  // namespace vl::config
