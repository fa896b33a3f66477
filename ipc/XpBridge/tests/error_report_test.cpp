// The library's error report on the debugger output, and its ANSI text helper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ipc/XpBridge/XpBridge.h"
#include "platform/com/bstr.h"
#include "platform/win/clock.h"
#include "platform/win/debug_output.h"
#include "platform/win/last_error.h"
#include "platform/win/pipe.h"

namespace {

using vl::win::DebugOutputCapture;

// The rule of 57 stars opens and closes a report; the opening one also has a line break before it,
// so the report starts on a fresh line.
const std::u16string kStars(57, u'*');

TEST(ErrorReport, ResultsThatAreNotFailuresWriteNothing) {
    DebugOutputCapture output;
    XPLogEntryPointError(S_OK, u"XPSendData");
    XPLogEntryPointError(S_FALSE, u"XPSendData");
    XPLogEntryPointError(XP_SERVER_UNAVAILABLE, u"XPCreateClientConnection");
    EXPECT_TRUE(output.pieces().empty());
}

TEST(ErrorReport, AFailureIsReportedLineByLine) {
    // The clock is pinned so the tick line can be compared exactly: 0x00ABCDEF is printed as
    // 0xABCDEF, without its leading zeros.
    vl::win::ScopedVirtualClock clock(vl::win::StartTick{0x00ABCDEF});
    DebugOutputCapture output;
    XPLogEntryPointError(E_FAIL, u"XPFireClientEvent");
    // Each element is one separate write, so merging or splitting writes fails this test even if
    // the joined text stays the same.
    const std::vector<std::u16string> expected = {
        u"\r\n" + kStars + u"\r\n",
        u"An error has occured in function: ",
        u"XPFireClientEvent",
        u"\r\n",
        u"Tick count: 0xABCDEF\r\n",
        u"Error Code: 0x80004005\r\n",
        kStars + u"\r\n",
    };
    EXPECT_EQ(output.pieces(), expected);
}

TEST(ErrorReport, AnUnexpectedFailureAlsoGivesTheThreadsLastSystemError) {
    DebugOutputCapture output;
    vl::win::SetLastError(vl::win::ERROR_BROKEN_PIPE);
    XPLogEntryPointError(E_UNEXPECTED, u"XPSendData");
    const auto pieces = output.pieces();
    // Eight pieces are the seven of a plain failure plus the system error line, placed before the
    // closing stars. ERROR_BROKEN_PIPE is 109, hence 0x6D.
    ASSERT_EQ(pieces.size(), 8u);
    EXPECT_EQ(pieces[5], u"Error Code: 0x8000FFFF\r\n");
    EXPECT_EQ(pieces[6], u"System Error Code: 0x6D\r\n");
}

TEST(AnsiText, BecomesASystemString) {
    vl::com::Bstr empty = vl::com::Bstr::Adopt(XPAllocBString(""));
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.length(), 0u);
    EXPECT_EQ(XPAllocBString(nullptr), nullptr);
    // The expected text holds under code page 1252, where 0xE9 is é and 0x80 is the euro sign.
    EXPECT_EQ(vl::com::Bstr::Adopt(XPAllocBString("caf\xe9 \x80")).view(), u"caf\u00e9 \u20ac");
}

}  // namespace
