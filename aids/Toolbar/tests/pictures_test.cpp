// The screen as the user sees it, written as PNG files for a person to look at: the four bars
// over a browser window, and the screen mask and the mouse underline at two pointer positions,
// with the outline, the clear strip and the tint checked in the pixels.
#include <gtest/gtest.h>

#include "aids/Toolbar/tests/toolbar_fixture.h"
#include "platform/desktop/page_view.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/driving.h"
#include "platform/forms/text_metrics.h"
#include "platform/forms/tool_tip.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"

namespace toolbar_test {
namespace {

class Pictures : public ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        page.lines = {u"The quick brown fox jumps over the lazy dog.",
                      u"Pack my box with five dozen liquor jugs.",
                      u"How vexingly quick daft zebras jump!"};
        vl::desktop::model::ShowPage(browser, ie.document, page);
        vl::gdi::UpdateWindow(ie.document);
        browser.Run([] {});
    }
    static fs::path Review(const std::string& name) {
        const fs::path dir = TOOLBAR_REVIEW_DIR;
        fs::create_directories(dir);
        return dir / name;
    }
    static vl::gdi::Bitmap Screen(const std::string& name) {
        vl::forms::DoEvents();
        vl::gdi::Bitmap screen = vl::desktop::RenderScreen();
        EXPECT_TRUE(screen.SaveAsPng(Review(name)));
        return screen;
    }
    void Mask(bool underlineMask) {
        SHORT opacity = 6, thickness = 2;
        LONG colour = RGB(0, 0, 160);
        VARIANT_BOOL mode = ToVariantBool(underlineMask);
        ASSERT_EQ(toolbar->SetMaskProperties(&opacity, &colour, &thickness, &mode), S_OK);
        vl::forms::drive::Press(*Bar().chkMask);
    }

    vl::desktop::model::Program browser{u"iexplore.exe"};
    vl::desktop::model::InternetExplorerWindow ie =
        vl::desktop::model::BuildInternetExplorer(browser, u"Fox", {100, 60, 1300, 900});
    vl::desktop::model::PageLook page;
};

TEST_F(Pictures, TheFourBarsOverABrowser) {
    struct Variant {
        bool dict, trans;
        const char* file;
        int width;  // pixels of the skin
    };
    for (const Variant v : {Variant{true, true, "bar_full.png", 590},
                            Variant{false, true, "bar_no_dictionary.png", 526},
                            Variant{true, false, "bar_no_translate.png", 526},
                            Variant{false, false, "bar_small.png", 462}}) {
        SCOPED_TRACE(v.file);
        Create();
        ShowBar(v.dict, v.trans);
        LONG x = 300 * 15, y = 200 * 15;
        ASSERT_EQ(toolbar->SetPosition(&x, &y), S_OK);
        const vl::gdi::Bitmap screen = Screen(v.file);
        // The key colour never shows: where the skin has it, the page shows through.
        EXPECT_EQ(screen.Pixel(300, 200), RGB(255, 255, 255)) << "the corner is cut away";
        for (int px = 300; px < 300 + v.width + 60; ++px)
            for (int py = 200; py < 300; ++py)
                ASSERT_NE(screen.Pixel(px, py), RGB(255, 0, 255)) << px << "," << py;
        // The skin's face between two buttons, and the end of the bar.
        EXPECT_EQ(screen.Pixel(300 + 172, 200 + 95), RGB(236, 226, 190));
        EXPECT_EQ(screen.Pixel(300 + v.width + 2, 250), RGB(255, 255, 255));
        toolbar.reset();
    }
}

TEST_F(Pictures, TheMaskAndTheUnderlineFollowThePointer) {
    Create();
    ShowBar();
    const COLORREF page = RGB(255, 255, 255);
    // The page's white under a blue tint of opacity 6 (alpha 150).
    const auto tinted = [](COLORREF c) {
        return GetRValue(c) < 200 && GetBValue(c) > GetRValue(c) && GetBValue(c) > 100;
    };
    Mask(true);
    ASSERT_EQ(toolbar->showBar(), S_OK);
    struct Position {
        int y;
        const char* mask;
        const char* underline;
    };
    for (const Position p : {Position{300, "mask_300.png", "underline_300.png"},
                             Position{700, "mask_700.png", "underline_700.png"}}) {
        SCOPED_TRACE(p.y);
        vl::desktop::model::MovePointer({1000, p.y});
        vl::gdi::Bitmap screen = Screen(p.mask);
        EXPECT_TRUE(tinted(screen.Pixel(1000, p.y - 25))) << "above the strip";
        EXPECT_EQ(screen.Pixel(1000, p.y - 15), page) << "the clear strip";
        EXPECT_EQ(screen.Pixel(1000, p.y + 15), page) << "the clear strip";
        EXPECT_TRUE(tinted(screen.Pixel(1000, p.y + 25))) << "below the strip";

        VARIANT_BOOL underline = VARIANT_FALSE;
        ASSERT_EQ(toolbar->mskUnderlineStatusChange(&underline), S_OK);
        screen = Screen(p.underline);
        EXPECT_EQ(screen.Pixel(1000, p.y - 25), page) << "no bands";
        EXPECT_EQ(screen.Pixel(1000, p.y + 15), page);
        EXPECT_TRUE(tinted(screen.Pixel(1000, p.y + 25))) << "the bar: 20 px from the hot spot";
        EXPECT_EQ(screen.Pixel(1000, p.y + 35), page) << "2 x 100 twips thick";
        VARIANT_BOOL mask = VARIANT_TRUE;
        ASSERT_EQ(toolbar->mskUnderlineStatusChange(&mask), S_OK);
    }
}

// The built-in tooltip of the button the pointer rests on, over the topmost bar, below the
// pointer, as the screen shows it.
TEST_F(Pictures, TheTooltipOfTheButtonThePointerRestsOn) {
    using namespace std::chrono_literals;
    vl::win::ScopedVirtualClock clock;
    Create();
    Listen();
    ShowBar();
    LONG x = 300 * 15, y = 200 * 15;
    ASSERT_EQ(toolbar->SetPosition(&x, &y), S_OK);
    vl::forms::drive::MoveTo(*Bar().btnPlay);
    for (vl::win::Millis passed = 0ms; passed < vl::forms::kToolTipDelay; passed += 10ms) {
        clock->Advance(10ms);
        vl::win::DoEvents();
    }
    const vl::win::HWND tip = vl::forms::ShownToolTip();
    ASSERT_NE(tip, 0u);
    EXPECT_EQ(vl::win::GetWindowText(tip), u"Play/Stop Selection (Alt+P)");
    EXPECT_EQ(sink->heard, std::vector<Heard>{HideEvent(u"Play/Stop Selection (Alt+P)")})
        << "handed over once, as before";

    const vl::gdi::Bitmap screen = Screen("bar_tooltip.png");
    const vl::win::POINT pointer = vl::desktop::GetCursorPos();
    const vl::win::RECT r = vl::win::GetWindowRect(tip);
    // One line of the text in the toolkit's font, below the pointer, over the bar.
    const vl::win::SIZE text = vl::forms::MeasureText({}, u"Play/Stop Selection (Alt+P)");
    EXPECT_EQ(r.top, pointer.y + vl::forms::kToolTipBelowPointer);
    EXPECT_GT(r.width(), text.cx);
    EXPECT_LT(r.width(), text.cx + 20);
    EXPECT_LT(r.height(), 2 * text.cy);
    EXPECT_LT(r.top, vl::win::GetWindowRect(Bar().hWnd()).bottom) << "it overlaps the bar";
    EXPECT_EQ(screen.Pixel(r.right - 2, r.top + 1), RGB(255, 255, 225)) << "the tooltip's face";
    EXPECT_EQ(screen.Pixel(r.left, r.bottom - 1), RGB(0, 0, 0)) << "its frame";
}

}  // namespace
}  // namespace toolbar_test
