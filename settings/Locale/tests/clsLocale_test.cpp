/*
 * Checks the text file's lookups and appends against exact bytes and against the message boxes
 * shown. The fixture prepares a folder under the test machine's root and points the object at it,
 * but creates no locale.ini. A test that needs the file calls Put first, and Get shows what an
 * append left behind.
 */
#include "settings/Locale/clsLocale.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace vl::locale {
namespace {

class Locale : public ::testing::Test {
protected:
    void SetUp() override {
        folder = win::JoinPath(win::FromHostPath(win::Machine::Root()), u"Program Files\\Vocaline");
        ASSERT_EQ(win::files::CreateFolders(folder), ERROR_SUCCESS);
        // The list of shown boxes is shared by the whole process, so it is emptied here; otherwise
        // the counts below would include boxes from earlier tests.
        desktop::model::ResetMessageBoxes();
        locale.DataFolder(folder);
    }
    void Put(std::string_view bytes) {
        ASSERT_EQ(win::files::WriteAll(win::JoinPath(folder, u"locale.ini"), bytes), ERROR_SUCCESS);
    }
    // Holds no value when the file does not exist, which differs from an empty file's "".
    std::optional<std::string> Get() {
        return win::files::ReadAll(win::JoinPath(folder, u"locale.ini"));
    }

    std::u16string folder;
    clsLocale locale;
};

TEST_F(Locale, LookupsMatchTrimmedNamesWithCaseAndTakeTheFirstLine) {
    Put("frmMainAct-cmdOK-  OK  \r\n"
        "frmMainAct-cmdOK-Second\r\n"
        " frmMainAct - cmdCancel - Cancel \r\n"
        "frmMainAct-lblHint-Press Ctrl-S\r\n"
        "frmMainAct-lblEmpty\r\n"
        "\r\n"
        "just a stray line\r\n"
        "frmOptions-chkAuto-Read aloud \xe0 once\r\n");
    struct Case {
        const char16_t *form, *control, *expected;
    } cases[] = {
        {u"frmMainAct", u"cmdOK", u"OK"},  // the first of two lines wins
        {u" frmMainAct ", u"cmdCancel  ", u"Cancel"},
        {u"frmMainAct", u"lblHint", u"Press Ctrl"},  // a text holds up to its first "-"
        {u"frmMainAct", u"lblEmpty", u""},
        {u"FRMMAINACT", u"cmdOK", u""},                          // letter case counts
        {u"frmOptions", u"chkAuto", u"Read aloud \u00e0 once"},  // after a blank line
        {u"frmOptions", u"nothing", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(locale.ReadTextFromIni(c.form, c.control), c.expected)
            << text::ToUtf8(c.expected);
}

TEST_F(Locale, AMissingFileReadsEmptyWithoutAMessage) {
    EXPECT_EQ(locale.ReadTextFromIni(u"frmMainAct", u"cmdOK"), u"");
    EXPECT_TRUE(desktop::model::ShownMessageBoxes().empty());
}

TEST_F(Locale, AppendingAddsALineButNeverCreatesTheFile) {
    locale.WriteTextToIni(u"frmMainAct", u"cmdOK", u"OK");
    const auto boxes = desktop::model::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"File not found");
    EXPECT_EQ(boxes[0].caption, u"prjLocale");
    EXPECT_EQ(boxes[0].style, std::uint32_t(desktop::kOkOnly));
    // No value means that the failed append did not create the file either.
    EXPECT_FALSE(Get());

    // An empty file is enough for appending to work from here on.
    Put("");
    locale.WriteTextToIni(u"frmMainAct", u"cmdOK", u"OK \u00e9");
    locale.WriteTextToIni(u"frmMainAct", u"lblHint", u"Press Ctrl-S");
    EXPECT_EQ(Get(), "frmMainAct-cmdOK-OK \xe9\r\nfrmMainAct-lblHint-Press Ctrl-S\r\n");
    EXPECT_EQ(locale.ReadTextFromIni(u"frmMainAct", u"lblHint"), u"Press Ctrl");
    // Still the one box from the first call: neither the two appends nor the lookup added another.
    EXPECT_EQ(desktop::model::ShownMessageBoxes().size(), 1u);
}

}  // namespace
}  // namespace vl::locale
