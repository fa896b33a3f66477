// The model browser's steps of the desktop script: the page opened with the pointer on the first
// text the window shows, the first paragraph selected, each highlighted word printed once for
// each place, and the screen saved when the last word (by its place) is highlighted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/com/apartment.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/pointer.h"
#include "platform/html/browser/browser_script.h"
#include "platform/html/browser/document_from_window.h"
#include "platform/html/document.h"
#include "platform/html/element_kinds.h"
#include "platform/html/tests/page.h"
#include "platform/html/text_range.h"
#include "platform/win/clock.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_walk.h"

namespace vl::html::testing {
namespace {

namespace dm = desktop::model;
namespace fs = std::filesystem;

class BrowserScript : public ::testing::Test {
protected:
    BrowserScript() {
        folder_ = fs::temp_directory_path() / ("browser_script_" + std::to_string(getpid()));
        fs::create_directories(folder_);
        std::ofstream(folder_ / "Page.html")
            << "<h1>Title</h1><p>Hello there, reader.</p><p>Go go go here, here.</p>";
    }
    ~BrowserScript() override { fs::remove_all(folder_); }

    std::string Run(const std::string& script) {
        std::string error;
        auto steps = dm::ParseScript(script, error);
        if (!steps) return error;
        return dm::ScriptRun(std::move(*steps)).Wait();
    }
    std::string Path(const char* name) const { return (folder_ / name).string(); }

    // The page under the pointer, as the reading program finds it.
    std::shared_ptr<Document> PageUnderThePointer() {
        return DocumentFromWindow(win::WindowFromPoint(desktop::GetCursorPos()));
    }

    // The page highlights this word (its n-th from the start), as the reading control does.
    static void Highlight(const Document& page, long n) {
        const auto range = page.body()->asBody()->createTextRange();
        range->move(u"word", n);
        range->expand(u"word");
        range->select();
    }

    com::ScopedApartment apartment_;
    fs::path folder_;
    std::shared_ptr<void> verbs_ = model::RegisterBrowserScriptVerbs();
};

TEST_F(BrowserScript, StepsNeedAPageFirst) {
    EXPECT_EQ(Run("print highlights\n"), "line 1: no page is open");
    EXPECT_EQ(Run("page " + Path("missing.html") + "\n"),
              "line 1: cannot read " + Path("missing.html"));
}

TEST_F(BrowserScript, ThePageShowsUnderThePointerAndItsFirstParagraphCanBeSelected) {
    ASSERT_EQ(Run("page " + Path("Page.html") + "\nselect first-paragraph\n"), "");
    const auto page = PageUnderThePointer();
    ASSERT_TRUE(page) << "the pointer rests on the page";
    const auto range = page->selection()->createRange()->asTextRange();
    ASSERT_TRUE(range);
    EXPECT_EQ(U8(range->text()), "Hello there, reader.");
}

TEST_F(BrowserScript, EachHighlightedWordIsPrintedOnceAndTheLastWordSavesTheScreen) {
    const std::string picture = Path("screen.png");
    ASSERT_EQ(
        Run("page " + Path("Page.html") + "\nprint highlights\npng-at-last-word " + picture + "\n"),
        "");
    const auto page = PageUnderThePointer();
    ASSERT_TRUE(page);
    ::testing::internal::CaptureStdout();
    // The same place again is not printed again; the same text at another place is.
    for (const long word : {2, 3, 3, 6, 7, 8, 9})
        Highlight(*page, word);
    EXPECT_FALSE(fs::exists(picture)) << "\"here\" at an earlier place is not the last word";
    Highlight(*page, 10);  // "here."
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Hello\nthere,\nGo\ngo\ngo\nhere,\nhere.\n");
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_EQ(Run("wait-last-word 100\n"), "");
}

TEST_F(BrowserScript, ASelectionEndsWhatIsReadAtItsOwnLastWord) {
    const std::string picture = Path("selection.png");
    ASSERT_EQ(Run("page " + Path("Page.html") + "\nselect first-paragraph\nprint highlights\n" +
                  "png-at-last-word " + picture + "\n"),
              "");
    const auto page = PageUnderThePointer();
    ASSERT_TRUE(page);
    ::testing::internal::CaptureStdout();
    Highlight(*page, 4);  // "reader.", the paragraph's last word
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "reader.\n");
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_EQ(Run("wait-last-word 100\n"), "");
}

// The user points at the first text the window shows, wherever the first paragraph is; a page
// that shows none fails at once rather than waiting for words that never come.
TEST_F(BrowserScript, ThePointerRestsOnTheFirstTextTheWindowShows) {
    std::string below;
    for (int i = 0; i < 80; ++i)
        below += "<br>";
    const struct {
        const char* what;
        std::string html;
        std::string word;  // under the pointer; "" when the page fails
    } cases[] = {
        {"a line break before the text", "<br><br>Plain text first.<p>A paragraph.</p>", "Plain "},
        {"a list before any paragraph", "<ul><li>-- item one</ul><p>Later.</p>", "item "},
        {"text only far below the window", below + "<p>Far down.</p>", ""},
        {"nothing readable at all", "<p>-- ... --</p><img src=a width=10 height=10>", ""},
    };
    for (const auto& c : cases) {
        std::ofstream(folder_ / "Case.html") << c.html;
        const std::string result = Run("page " + Path("Case.html") + "\n");
        if (c.word.empty()) {
            EXPECT_EQ(result,
                      "line 1: " + Path("Case.html") + " shows no readable text in the window")
                << c.what;
            continue;
        }
        ASSERT_EQ(result, "") << c.what;
        const auto page = PageUnderThePointer();
        ASSERT_TRUE(page) << c.what;
        const auto window = win::WindowFromPoint(desktop::GetCursorPos());
        const auto at = win::ScreenToClient(window, desktop::GetCursorPos());
        const auto word = page->body()->asBody()->createTextRange();
        ASSERT_TRUE(word->moveToPoint(at.x, at.y)) << c.what;
        word->expand(u"word");
        EXPECT_EQ(U8(word->text()), c.word) << c.what;
    }
}

// Reading is waited for while it goes on; a reader that stops highlighting fails the wait.
TEST_F(BrowserScript, WaitingForTheLastWordFailsWhenNoWordComes) {
    ASSERT_EQ(Run("page " + Path("Page.html") + "\n"), "");
    const auto page = PageUnderThePointer();
    ASSERT_TRUE(page);
    const auto waitFails = [&] {
        win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
        return Run("wait-last-word 100\n");
    };
    EXPECT_EQ(waitFails(),
              "line 1: no word was highlighted for 100 ms before the page's last word (the "
              "furthest word read starts at character -1, the last word at 42; 0 highlights at "
              "earlier places since)");
    // A reader that went back to words read before highlights, but none further on: the
    // failure tells it from one that stopped.
    for (const long word : {3, 2, 3})
        Highlight(*page, word);
    EXPECT_EQ(waitFails(),
              "line 1: no word was highlighted for 100 ms before the page's last word (the "
              "furthest word read starts at character 12, the last word at 42; 2 highlights at "
              "earlier places since)");
}

TEST_F(BrowserScript, AFirefoxWindowOpensInFrontWithThePointerOnItsPage) {
    EXPECT_EQ(Run("firefox\n"), "line 1: firefox takes a page title");
    ASSERT_EQ(Run("firefox Sample page\n"), "");
    const win::HWND page = win::WindowFromPoint(desktop::GetCursorPos());
    EXPECT_EQ(win::GetClassName(page), u"MozillaWindowClass");
    const win::HWND frame = win::GetAncestor(page, win::GA_ROOT);
    EXPECT_NE(frame, page);
    EXPECT_EQ(win::GetWindowText(frame), u"Sample page - Mozilla Firefox");
    EXPECT_EQ(win::GetForegroundWindow(), frame);
    EXPECT_FALSE(PageUnderThePointer()) << "no page of the model browser";
}

}  // namespace
}  // namespace vl::html::testing
