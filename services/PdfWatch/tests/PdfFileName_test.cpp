/*
 * Checks the file names made from PDF addresses: the site number, then the last part of the
 * address with unsuitable characters replaced, or a name built from the time when nothing usable
 * is left.
 */
#include "services/PdfWatch/PdfFileName.h"

#include <gtest/gtest.h>

namespace {

namespace pw = vl::pdfwatch;

// Gives "130405030726" in the expected names: hour, minute, second, month, day and two-digit year.
const vl::win::LocalDateTime kNoon{2026, 3, 7, 13, 4, 5, 0, 6};

TEST(PdfFileName, NamesTheDocumentAfterTheSiteAndTheLastPartOfTheAddress) {
    const struct {
        const char16_t* address;
        const char16_t* expected;
    } cases[] = {
        {u"http://a.example/docs/My%20File.pdf", u"12-My File.pdf"},
        {u"http://a.example/Report.PDF", u"12-Report.PDF"},
        {u"no-slash-here.pdf", u"12-Download130405030726.pdf"},
        {u"http://a.example/", u"12-Download130405030726.pdf"},
        // Only "%20" is decoded; what remains cannot leave the folder.
        {u"http://a.example/..%2f..%2fx.pdf", u"12-%2f.%2fx.pdf"},
        {u"http://a.example/a.pdf*C:\\Windows\\*evil.pdf", u"12-a.pdf_C__Windows__evil.pdf"},
        {u"http://a.example/a\\..\\..\\b.pdf", u"12-a_._._b.pdf"},
        {u"http://a.example/a.pdf#..\\..\\", u"12-a.pdf#._._.pdf"},
        {u"http://a.example/..", u"12-Download130405030726.pdf"},
        {u"http://a.example/%20..%20", u"12-Download130405030726.pdf"},
        {u"http://a.example/tab\there\x01.pdf", u"12-tab_here_.pdf"},
        {u"http://a.example/notes.txt", u"12-notes.txt.pdf"},
    };
    // The address is added to the failure message, since all cases share one check.
    for (const auto& c : cases)
        EXPECT_EQ(pw::LocalFileName(c.address, 12, kNoon), c.expected)
            << std::string(c.address, c.address + std::char_traits<char16_t>::length(c.address));
}

TEST(PdfFileName, BoundsTheLengthAndKeepsTheEnding) {
    // 504 characters go in, so the cut has to fall before the ending.
    const std::u16string name = pw::MakePlainFileName(std::u16string(500, u'a') + u".pdf");
    EXPECT_EQ(name.size(), 200u);
    EXPECT_TRUE(name.ends_with(u".pdf"));
    // Blanks and dots alone leave nothing.
    EXPECT_EQ(pw::MakePlainFileName(u" . "), u"");
}

}  // namespace
