// The trace sink: htmlctrl.log byte for byte, the line forms, the switches, the debug window's
// side and hidden password values.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/kit.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"

namespace vl::htmlctrl::testing {
namespace {

// Sends lines through the trace functions and checks the places they can end up: the bytes of the
// log file, the calls on a debug window and the listener traced. The switches come from the ini
// text that a test loads, and applyScreenSwitch is called after a load to bring the window in line
// with them. The helpers here rebuild the expected file content from the same clock the sink uses.
// Password values are checked in the listener and in the file, since both must receive the masked
// line.
std::string Utf16(std::u16string_view s) {
    std::string bytes;
    for (char16_t c : s) {
        // The low byte goes first, so a carriage return becomes 0D 00. A character beyond 16 bits
        // is already two units and takes four bytes: U+1F600 becomes 3D D8 00 DE.
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

// The layer clock's local time as the C runtime formats "%d/%m/%y %H:%M:%S".
std::u16string Stamp() {
    // Read from the layer's clock and not the system's, so a virtual clock in a test governs the
    // expected stamp too.
    const std::time_t now = std::chrono::system_clock::to_time_t(win::WallNow());
    std::tm local{};
    localtime_r(&now, &local);
    // The format gives 17 characters, 8 for the date, a space and 8 for the time, so 32 leaves
    // room for the terminator.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d/%m/%y %H:%M:%S", &local);
    return text::FromUtf8(buffer);
}

std::string LogBytes() {
    // The placeholder keeps a missing file apart from an empty one.
    return win::files::ReadAll(qlDebugLogClass::logFilePath()).value_or("<no file>");
}

class DebugLog : public ControlTest {};

TEST_F(DebugLog, TheFileIsUtf16RecordsStartingWithCrLfAndTheLayerClocksTime) {
    win::ScopedVirtualClock clock;
    LoadIni("[debug]\r\ndebugfile=true\r\n");
    ASSERT_TRUE(qlSwitches().debugFile());
    const auto first = Stamp();
    trace(u"0123456789");  // 2 + 17 + 1 + 10 characters
    // 61 seconds change both the minute and the second, so a stamp reused from the first record
    // would be noticed.
    clock->Advance(std::chrono::seconds(61));
    const auto second = Stamp();
    traceHover(u"κήπος 湖 \U0001F600");

    const std::string bytes = LogBytes();
    // The length is given because the literal contains zero bytes, at which a plain conversion to
    // std::string would stop.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\r\0\n\0", 4));  // no byte-order mark
    // 30 characters of two bytes each make the 60 bytes compared here.
    EXPECT_EQ(bytes.substr(0, 60), Utf16(u"\r\n" + first + u" 0123456789"));
    EXPECT_EQ(bytes,
              Utf16(u"\r\n" + first + u" 0123456789\r\n" + second + u" κήπος 湖 \U0001F600"));
    EXPECT_NE(first, second);
}

TEST_F(DebugLog, TheFileIsAppendedToAndNeverTruncated) {
    ASSERT_EQ(win::files::WriteAll(qlDebugLogClass::logFilePath(), "old"), ERROR_SUCCESS);
    LoadIni("[debug]\r\ndebugfile=yes\r\n");
    traceError(u"new");
    EXPECT_EQ(LogBytes().substr(0, 3), "old");
    // The three old bytes stay in front of one record of 23 characters: 3 + 46 = 49 bytes.
    EXPECT_EQ(LogBytes().size(), 3 + 2 * (2 + 17 + 1 + 3u));
}

TEST_F(DebugLog, LineFormsAndKinds) {
    const struct {
        std::function<void()> write;
        const char* line;
        // The result forms count 1 as TRUE and -1 as FALSE, unlike a C++ condition, and
        // traceExitResult is of the Error kind for both.
        TraceKind kind;
    } cases[] = {
        {[] { trace(u"plain"); }, "plain", TraceKind::Event},
        {[] { traceError(u"failed"); }, "failed", TraceKind::Error},
        {[] { traceHover(u"hover"); }, "hover", TraceKind::Hover},
        {[] { traceExit(u"op"); }, "Exit: op", TraceKind::Event},
        {[] { traceExitError(u"op"); }, "Exit: op", TraceKind::Error},
        {[] { traceExitHover(u"op"); }, "Exit: op", TraceKind::Hover},
        {[] { traceExitResult(u"op", 1); }, "Exit: op (TRUE)", TraceKind::Error},
        {[] { traceExitResult(u"op", -1); }, "Exit: op (FALSE)", TraceKind::Error},
        {[] { traceInt(u"count", -42); }, "count: -42", TraceKind::Event},
        {[] { traceHex(u"hwnd", 0x2a0f); }, "hwnd: 0x2a0f", TraceKind::Event},
        {[] { traceBool(u"flag", 1); }, "flag: TRUE", TraceKind::Event},
        {[] { traceBool(u"flag", -1); }, "flag: FALSE", TraceKind::Event},
        {[] { traceText(u"url", u"http://x/"); }, "url: http://x/", TraceKind::Event},
        {[] { tracePoint(u"at", 10, -3); }, "at (10,-3)", TraceKind::Event},
    };
    for (const auto& c : cases) {
        traced.clear();
        c.write();
        // Asserted, since the next checks index the first line and would read past an empty list.
        ASSERT_EQ(traced.lines().size(), 1u) << c.line;
        EXPECT_EQ(traced.lines()[0].text, c.line);
        EXPECT_EQ(traced.lines()[0].kind, c.kind) << c.line;
    }
}

// The debug window's side, as the sink drives it.
struct RecordingScreen : qlDebugScreen {
    void open(const qlPrefsClass*) override { events.push_back("open"); }
    void close() override { events.push_back("close"); }
    void addLine(std::u16string_view text, bool isError) override {
        events.push_back((isError ? "error:" : "line:") + U8(text));
    }
    void addHoverLine(std::u16string_view text) override { events.push_back("hover:" + U8(text)); }
    // One list for the different calls, so that their order can be compared as well as their
    // content.
    std::vector<std::string> events;
};

TEST_F(DebugLog, SwitchesChooseTheOutputsAndAnIniWithoutDebugTurnsBothOff) {
    RecordingScreen screen;
    qlDebugLog().setScreen(&screen);

    LoadIni("[debug]\r\ndebugfile=true\r\n");  // the file only: no window
    qlDebugLog().applyScreenSwitch();
    trace(u"to file");
    traceHover(u"hover to file");
    // Without debugscreen the switch closes the window even though it was never opened, and
    // neither traced line reaches it.
    EXPECT_EQ(screen.events, std::vector<std::string>{"close"});
    EXPECT_NE(LogBytes().find(Utf16(u" hover to file")), std::string::npos);

    LoadIni("[debug]\r\ndebugscreen=Yes\r\ndebugfile=no\r\n");
    qlDebugLog().applyScreenSwitch();
    const auto fileSize = LogBytes().size();
    trace(u"event");
    traceError(u"error");
    traceHover(u"hover");
    // The events add up over the whole test, so the close from the first ini still stands in
    // front.
    EXPECT_EQ(screen.events, (std::vector<std::string>{"close", "open", "line:event", "error:error",
                                                       "hover:hover"}));
    EXPECT_EQ(LogBytes().size(), fileSize);

    LoadIni("[inputs]\r\ninput\r\n");
    qlDebugLog().applyScreenSwitch();
    trace(u"nowhere");
    // With close as the last event, the line traced after it did not reach the window.
    EXPECT_EQ(screen.events.back(), "close");
    EXPECT_EQ(LogBytes().size(), fileSize);
    EXPECT_TRUE(traced.has("nowhere"));  // the listener hears every line
}

TEST_F(DebugLog, ALineThatCannotBeWrittenIsLostAndTheNextTriesAgain) {
    LoadIni("[debug]\r\ndebugfile=true\r\n");
    // An empty file is created first, because only an existing file can be made read-only and the
    // check below expects empty content.
    ASSERT_EQ(win::files::WriteAll(qlDebugLogClass::logFilePath(), ""), ERROR_SUCCESS);
    ASSERT_EQ(win::files::SetReadOnly(qlDebugLogClass::logFilePath(), true), ERROR_SUCCESS);
    trace(u"lost");
    EXPECT_EQ(LogBytes(), "");
    ASSERT_EQ(win::files::SetReadOnly(qlDebugLogClass::logFilePath(), false), ERROR_SUCCESS);
    trace(u"kept");
    // 24 characters make 48 bytes, exactly one record: the lost line is dropped and not written
    // later.
    EXPECT_EQ(LogBytes().size(), 2 * (2 + 17 + 1 + 4u));
}

TEST_F(DebugLog, PasswordValuesNeverReachAnyOutput) {
    // The rows vary the quotes, the letter case and the order of the attributes, and include a tag
    // cut off before its end. Only the value of a password input is replaced.
    const struct {
        const char* line;
        const char* written;
    } cases[] = {
        {"got html: <INPUT type=\"password\" value=\"s3cret\"> next",
         "got html: <INPUT type=\"password\" value=\"***\"> next"},
        {"<input value='s3cret' TYPE=PassWord name=p>", "<input value='***' TYPE=PassWord name=p>"},
        {"<input type=password value=s3cret", "<input type=password value=***"},
        {"<INPUT type=\"text\" value=\"visible\"><INPUT type=\"password\" value=\"s3cret\">",
         "<INPUT type=\"text\" value=\"visible\"><INPUT type=\"password\" value=\"***\">"},
        {"a password is not markup", "a password is not markup"},
    };
    LoadIni("[debug]\r\ndebugfile=true\r\n");
    for (const auto& c : cases) {
        traced.clear();
        trace(U16(c.line));
        ASSERT_EQ(traced.texts(), std::vector<std::string>{c.written});
    }
    // Searched as UTF-16, since the plain bytes would not be found in this file even if the value
    // were there.
    EXPECT_EQ(LogBytes().find(Utf16(u"s3cret")), std::string::npos);
    // Shows that the file was really written and that ordinary input values are kept; otherwise
    // the check above could pass on a missing log.
    EXPECT_NE(LogBytes().find(Utf16(u"visible")), std::string::npos);
}

}  // namespace
}  // namespace vl::htmlctrl::testing
