// The clipboard: one opener at a time, across threads and processes; text in both formats with
// conversions; the owner.
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "platform/testing/child_process.h"
#include "platform/win/clipboard.h"
#include "platform/win/last_error.h"
#include "platform/win/tests/window_fixture.h"

namespace {

namespace w = vl::win;
using vl::testing::ChildProcess;
using vl::testing::PipeSignal;
using w::testing::Make;
using w::testing::WindowTest;

// The destructor closes the clipboard so that a test that stops at an ASSERT with it open does not
// keep the next one from opening it. When the test has already closed it the call merely returns
// false, which is ignored.
class Clipboard : public WindowTest {
protected:
    ~Clipboard() override { w::CloseClipboard(); }
};

// Every case makes the same round on one window: open, empty, set in one format, read in both,
// close. Availability is asked after emptying, when nothing may be left of the case before, and
// again after closing, when both formats must be offered though only one was set.
TEST_F(Clipboard, TextGoesInEitherFormatAndComesOutInBoth) {
    struct Case {
        const char* why;
        std::optional<std::u16string> unicode;  // set as UTF-16, else as ANSI
        std::string ansi;
        std::u16string readUnicode;
        std::string readAnsi;
    };
    // In Windows-1252 é is E9 and € is 80, while Ω has no place and turns into a question mark.
    // The "5" stands in a literal of its own because a hex escape would otherwise take it as one
    // more digit. The length 7 keeps the text after the NUL in the string, so that the cut is made
    // by the clipboard and not by the constructor.
    const Case cases[] = {
        {"UTF-16 read back as Windows-1252", u"café €5", "", u"café €5",
         "caf\xe9 \x80"
         "5"},
        {"what the code page lacks becomes ?", u"Ωmega", "", u"Ωmega", "?mega"},
        {"ANSI read back as UTF-16", std::nullopt, "na\xefve", u"naïve", "na\xefve"},
        {"a text ends at its first NUL", std::u16string(u"one\0two", 7), "", u"one", "one"},
    };
    const w::HWND window = Make({.title = u"copier"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_TRUE(w::OpenClipboard(window));
        ASSERT_TRUE(w::EmptyClipboard());
        EXPECT_FALSE(w::IsClipboardFormatAvailable(w::CF_TEXT));
        // The optional picks the setter; where it holds a text, the ansi field is not used.
        ASSERT_TRUE(c.unicode ? w::SetClipboardText(*c.unicode) : w::SetClipboardTextA(c.ansi));
        EXPECT_EQ(w::GetClipboardText(), c.readUnicode);
        EXPECT_EQ(w::GetClipboardTextA(), c.readAnsi);
        ASSERT_TRUE(w::CloseClipboard());
        EXPECT_TRUE(w::IsClipboardFormatAvailable(w::CF_UNICODETEXT));
        EXPECT_TRUE(w::IsClipboardFormatAvailable(w::CF_TEXT));
        EXPECT_FALSE(w::IsClipboardFormatAvailable(2));
    }
    EXPECT_EQ(w::GetClipboardOwner(), window) << "the window that emptied it";
}

// Starts with the clipboard closed, where setting, reading and closing must all fail, then goes
// through who may open it while one thread has it.
TEST_F(Clipboard, OnlyTheOpeningThreadUsesItAndOnlyOneHasItOpen) {
    EXPECT_FALSE(w::SetClipboardText(u"x"));
    EXPECT_EQ(w::GetLastError(), w::ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_EQ(w::GetClipboardText(), std::nullopt);
    EXPECT_EQ(w::GetLastError(), w::ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_FALSE(w::CloseClipboard());
    EXPECT_FALSE(w::OpenClipboard(0x7FFFFFF0));
    EXPECT_EQ(w::GetLastError(), w::ERROR_INVALID_WINDOW_HANDLE);

    ASSERT_TRUE(w::OpenClipboard(0));
    ASSERT_TRUE(w::EmptyClipboard());
    // An empty clipboard reads as nullopt just as a closed one does; only the last error tells the
    // two apart.
    EXPECT_EQ(w::GetClipboardText(), std::nullopt) << "empty";
    EXPECT_EQ(w::GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(w::OpenClipboard(0)) << "again on the same thread";
    bool opened = true;
    LSTATUS error = 0;
    // The error is read on the thread that failed, since each thread has its own last error. The
    // join puts both writes before the checks below, so plain variables are enough.
    std::thread([&] {
        opened = w::OpenClipboard(0);
        error = w::GetLastError();
    }).join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    // One close undoes both opens above: opening again on the same thread does not count up, or
    // the next thread would still be refused.
    EXPECT_TRUE(w::CloseClipboard());
    std::thread([&] {
        opened = w::OpenClipboard(0);
        w::CloseClipboard();
    }).join();
    EXPECT_TRUE(opened);
}

TEST_F(Clipboard, ProcessesOfTheUserShareItAndACrashLetsItGo) {
    // The signals are made before the child so that both processes hold them. They fix the order:
    // the parent tries to open only once the child has the clipboard, and the child closes only
    // after that try has failed.
    PipeSignal holding, release;
    ChildProcess copier([&] {
        if (!w::OpenClipboard(0) || !w::EmptyClipboard() || !w::SetClipboardText(u"from the child"))
            return 1;
        holding.Notify();
        release.WaitFor();
        return w::CloseClipboard() ? 0 : 2;
    });
    ASSERT_EQ(holding.WaitFor(), 1);
    EXPECT_FALSE(w::OpenClipboard(0)) << "the other process has it open";
    release.Notify();
    ASSERT_EQ(copier.Wait(), 0);
    ASSERT_TRUE(w::OpenClipboard(0));
    // The text outlives the process that put it there, which has been waited for by now.
    EXPECT_EQ(w::GetClipboardText(), u"from the child");
    ASSERT_TRUE(w::CloseClipboard());

    PipeSignal opened;
    ChildProcess crasher([&] {
        if (!w::OpenClipboard(0)) return 1;
        opened.Notify();
        for (;;)
            pause();
    });
    ASSERT_EQ(opened.WaitFor(), 1);
    EXPECT_FALSE(w::OpenClipboard(0));
    crasher.Kill();
    // The child never closes the clipboard itself. Waiting for its end makes sure that it is gone
    // before the parent tries again.
    crasher.Wait();
    EXPECT_TRUE(w::OpenClipboard(0));
}

}  // namespace
