// The model browser's steps of the desktop script: the page opened with the pointer on the first
// text the window shows (at once or when the script says), the first paragraph selected, each
// highlighted word printed once for each place, and the screen saved when the last word (by its
// place) is highlighted.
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

    // Line breaks enough to put what follows them below the window.
    static std::string LinesBelowTheWindow() {
        std::string lines;
        for (int i = 0; i < 80; ++i)
            lines += "<br>";
        return lines;
    }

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
    EXPECT_EQ(Run("point-at-text\n"), "line 1: no page is open");
    // What is not a page file is refused at once: a device or a pipe is never read without end.
    for (const std::string& file :
         {Path("missing.html"), folder_.string(), std::string("/dev/zero")})
        EXPECT_EQ(Run("page \"" + file + "\"\n"),
                  "line 1: cannot read " + file + " as a regular file of at most 8 MB");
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

// A word is printed whatever white space follows it in the page's text (a tab in preformatted
// text, a no-break space), and a page that ends in such a word reaches its last word.
TEST_F(BrowserScript, AWordIsPrintedWhateverWhiteSpaceFollowsIt) {
    const struct {
        const char* what;
        const char* html;
        const char* printed;  // every word, highlighted one after the other
    } cases[] = {
        {"tabs in preformatted text, the last word followed by one",
         "<pre>void\tfoo\nalpha\tomega\t</pre>", "void\nfoo\nalpha\nomega\n"},
        {"no-break spaces", "<p>ten&nbsp;km&nbsp;</p>", "ten\nkm\n"},
        {"a tab after a line's last word", "<pre>one\t\ntwo</pre>", "one\ntwo\n"},
    };
    for (const auto& c : cases) {
        std::ofstream(folder_ / "Tabs.html") << c.html;
        const std::string picture = Path("tabs.png");
        fs::remove(picture);
        ASSERT_EQ(Run("page " + Path("Tabs.html") + "\nprint highlights\npng-at-last-word " +
                      picture + "\n"),
                  "")
            << c.what;
        const auto page = PageUnderThePointer();
        ASSERT_TRUE(page) << c.what;
        ::testing::internal::CaptureStdout();
        for (long word = 0; word < 12; ++word)
            Highlight(*page, word);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.what;
        EXPECT_TRUE(fs::exists(picture)) << c.what << ": the last word was reached";
        EXPECT_EQ(Run("wait-last-word 100\n"), "") << c.what;
    }
}

// A path with blanks and letters beyond ASCII reaches the steps whole, quoted.
TEST_F(BrowserScript, APathWithBlanksAndLettersBeyondAsciiIsOneArgument) {
    fs::create_directories(folder_ / "a dir");
    const fs::path page = folder_ / "a dir" / "\xc3\xa9t\xc3\xa9 page.html";
    fs::copy_file(folder_ / "Page.html", page);
    const fs::path picture = folder_ / "a dir" /
                             "\xc3\xa9"
                             "cran.png";
    ASSERT_EQ(Run("page " + dm::QuoteScriptWord(page.string()) + "\npng-at-last-word " +
                  dm::QuoteScriptWord(picture.string()) + "\n"),
              "");
    const auto shown = PageUnderThePointer();
    ASSERT_TRUE(shown);
    Highlight(*shown, 10);
    EXPECT_TRUE(fs::exists(picture));
}

// The selection is what is to be read, not a word read: a paragraph of one word, selected with
// highlights printed, is printed and ends the reading once the reader highlights it.
TEST_F(BrowserScript, ASelectionEndsWhatIsReadAtItsOwnLastWord) {
    std::ofstream(folder_ / "One.html")
        << "<p>Single</p><p>Second paragraph has several words.</p>";
    const struct {
        const char* page;
        long lastWord;  // the paragraph's last word, by its place in the page
        const char* printed;
    } cases[] = {
        {"Page.html", 4, "reader.\n"},
        {"One.html", 0, "Single\n"},
    };
    for (const auto& c : cases) {
        const std::string picture = Path("selection.png");
        fs::remove(picture);
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(Run("page " + Path(c.page) + "\nprint highlights\nselect first-paragraph\n" +
                      "png-at-last-word " + picture + "\n"),
                  "");
        const auto page = PageUnderThePointer();
        ASSERT_TRUE(page);
        Highlight(*page, c.lastWord);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.page;
        EXPECT_TRUE(fs::exists(picture)) << c.page;
        EXPECT_EQ(Run("wait-last-word 100\n"), "") << c.page;
    }
}

// Play reads the first paragraph the window shows, as the user would select it, passing over
// paragraphs with nothing to read; a window that shows none fails the step.
TEST_F(BrowserScript, TheParagraphSelectedIsTheFirstTheWindowShows) {
    const std::string below = LinesBelowTheWindow();
    const struct {
        const char* what;
        std::string html;
        std::string selected;  // or the step's failure
    } cases[] = {
        {"an empty paragraph and one of marks only first", "<p></p><p>-- ...</p><p>Real words.</p>",
         "Real words."},
        {"a paragraph holding a picture only first",
         "<p><img src=a width=10 height=10></p><p>After it.</p>", "After it."},
        {"text before the first paragraph", "<div>Intro text.</div><p>The paragraph.</p>",
         "The paragraph."},
        {"paragraphs only below the window", "<div>Intro text.</div>" + below + "<p>Far.</p>",
         "line 2: the window shows no paragraph to select"},
        {"no paragraph at all", "<div>Only a division.</div>",
         "line 2: the window shows no paragraph to select"},
    };
    for (const auto& c : cases) {
        std::ofstream(folder_ / "Paragraphs.html") << c.html;
        const std::string result =
            Run("page " + Path("Paragraphs.html") + "\nselect first-paragraph\n");
        if (!result.empty()) {
            EXPECT_EQ(result, c.selected) << c.what;
            continue;
        }
        const auto page = PageUnderThePointer();
        ASSERT_TRUE(page) << c.what;
        EXPECT_EQ(U8(page->selection()->createRange()->asTextRange()->text()), c.selected)
            << c.what;
    }
}

// The user points at the first text the window shows, wherever the first paragraph is; a page
// that shows none fails at once rather than waiting for words that never come.
TEST_F(BrowserScript, ThePointerRestsOnTheFirstTextTheWindowShows) {
    const std::string below = LinesBelowTheWindow();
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

// The user may open the page first and point at its text later, once a reader has noticed the
// page: till then the pointer rests beside the window, wherever it was before.
TEST_F(BrowserScript, APageOpenedWithoutPointingIsPointedAtWherePageWouldRestThePointer) {
    ASSERT_EQ(Run("page " + Path("Page.html") + "\n"), "");
    const win::POINT onText = desktop::GetCursorPos();
    dm::MovePointer({500, 400});  // where the window opens
    ASSERT_EQ(Run("open-page " + Path("Page.html") + "\nprint highlights\n"), "");
    EXPECT_FALSE(PageUnderThePointer()) << "the pointer rests beside the window";
    ASSERT_EQ(Run("point-at-text\n"), "");
    EXPECT_TRUE(PageUnderThePointer());
    EXPECT_EQ(desktop::GetCursorPos().x, onText.x);
    EXPECT_EQ(desktop::GetCursorPos().y, onText.y);
    EXPECT_EQ(Run("point-at-text now\n"), "line 1: point-at-text takes nothing");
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
