// The two modes as the screen shows them over a browser window, written as PNG files for a
// person to look at, with the marked word found in the pixels.
#include <gtest/gtest.h>

#include <filesystem>

#include "aids/ReaderWin/frmDocked.h"
#include "aids/ReaderWin/frmSingleWord.h"
#include "aids/ReaderWin/tests/reader_fixture.h"
#include "platform/base/colour.h"
#include "platform/desktop/page_view.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/text_metrics.h"
#include "platform/gdi/window_paint.h"

namespace reader_test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::u16string> kSentence = {u"The",  u"quick", u"brown", u"fox", u"jumps",
                                               u"over", u"the",   u"lazy",  u"dog."};

class Pictures : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        page.lines = {u"The quick brown fox jumps over the lazy dog."};
        vl::desktop::model::ShowPage(browser, ie.document, page);
        vl::gdi::UpdateWindow(ie.document);
        browser.Run([] {});
        PutColours(RGB(0, 0, 0), RGB(255, 255, 160));
    }
    static fs::path Review(const char* name) {
        const fs::path dir = READERWIN_REVIEW_DIR;
        fs::create_directories(dir);
        return dir / name;
    }
    // Counts the pixels of a colour in a rectangle of the screen picture.
    static int Count(const vl::gdi::Bitmap& screen, vl::win::RECT r, COLORREF colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += screen.Pixel(x, y) == colour;
        return n;
    }

    vl::desktop::model::Program browser{u"iexplore.exe"};
    vl::desktop::model::InternetExplorerWindow ie =
        vl::desktop::model::BuildInternetExplorer(browser, u"Fox", {100, 60, 1300, 900});
    vl::desktop::model::PageLook page;
};

// The marked word: the highlight colour where the word is drawn, and nowhere else on the bar. A
// right-to-left text stands in the opposite order to its words (the bar's text is " " and the
// words, each after a blank), so its second word is drawn left of its first.
TEST_F(Pictures, TheTickerBarMarksTheWordWhereItIsDrawnOverTheBrowser) {
    PutTRSet({.font = "Arial", .size = 14});
    Create();
    struct Case {
        const char* review;
        std::vector<std::u16string> words;
        long n;
        std::u16string drawnBefore;  // what the bar draws left of the word
    };
    const Case cases[] = {
        {"ticker_bar.png", kSentence, 3, u" The quick brown "},  // fox
        {"ticker_bar_hebrew.png",
         {u"\u05D0\u05D1\u05D2\u05D3", u"\u05D4\u05D5\u05D6\u05D7"},
         1,
         u" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.review);
        ASSERT_EQ(Ticker(c.words), S_OK);
        Word(c.n);
        vl::forms::DoEvents();
        const vl::gdi::Bitmap screen = vl::desktop::RenderScreen();
        ASSERT_TRUE(screen.SaveAsPng(Review(c.review)));

        const vl::forms::Font font = rw::Docked().txtFull->GetFont();
        const int from = 1 + vl::forms::MeasureText(font, c.drawnBefore).cx;
        const int to = from + vl::forms::MeasureText(font, c.words[std::size_t(c.n)]).cx;
        const int lineHeight = vl::forms::LineHeight(font);
        const COLORREF highlight = vl::colour::GetSysColor(vl::colour::COLOR_HIGHLIGHT);
        const COLORREF highlightText = vl::colour::GetSysColor(vl::colour::COLOR_HIGHLIGHTTEXT);
        EXPECT_GT(Count(screen, {from, 0, to, lineHeight}, highlight),
                  (to - from) * lineHeight / 3);
        EXPECT_GT(Count(screen, {from, 0, to, lineHeight}, highlightText), 10) << "its letters";
        EXPECT_EQ(Count(screen, {0, 0, from, lineHeight}, highlight), 0);
        EXPECT_EQ(Count(screen, {to, 0, to + 400, lineHeight}, highlight), 0);
        // The rest of the bar in the reader's background, across the whole screen.
        EXPECT_EQ(screen.Pixel(1900, 2), RGB(255, 255, 160));
        EXPECT_EQ(screen.Pixel(600, 400), RGB(255, 255, 255)) << "the page below";
    }
}

TEST_F(Pictures, TheSingleWordWindowShowsTheWordInTheMiddle) {
    PutTRSet({.font = "Arial", .size = 28, .single = true});
    Create();
    ASSERT_EQ(Ticker(kSentence), S_OK);
    Word(4);  // jumps
    vl::forms::DoEvents();
    const vl::gdi::Bitmap screen = vl::desktop::RenderScreen();
    ASSERT_TRUE(screen.SaveAsPng(Review("single_word.png")));

    const vl::win::RECT r = vl::win::GetWindowRect(rw::SingleWord().hWnd());
    EXPECT_NEAR((r.left + r.right) / 2, 960, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, 540, 1);
    EXPECT_GT(Count(screen, r, RGB(0, 0, 0)), 50) << "the word's black text";
    EXPECT_GT(Count(screen, r, RGB(255, 255, 160)), r.width() * r.height() / 2);
}

}  // namespace
}  // namespace reader_test
