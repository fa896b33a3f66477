// The screen as a picture: other programs' windows that paint themselves, drawing into them from
// outside and erasing it by invalidation, window regions and layered windows in the composition.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/desktop/page_view.h"
#include "platform/desktop/program_windows.h"
#include "platform/desktop/screen_image.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::desktop::screen_image_test {
namespace {

using namespace model;
using gdi::Bitmap;
using win::HWND;
using win::RECT;

// The pictures are for people to look at; no check reads them back. Creating a folder that already
// exists does no harm, so each call may do it.
void SaveForReview(const Bitmap& picture, const std::string& name) {
    const std::filesystem::path folder = VL_DESKTOP_REVIEW_DIR;
    std::filesystem::create_directories(folder);
    picture.SaveAsPng(folder / (name + ".png"));
}

// Paints what is invalid in a program's window now, and waits until a paint that its thread had
// begun meanwhile has ended too.
void PaintNow(Program& program, HWND hwnd) {
    gdi::UpdateWindow(hwnd);
    program.Run([] {});
}

PageLook Page() {
    PageLook page;
    page.lines = {u"Reading support reads the text under the pointer.",
                  u"Each word is highlighted while it is spoken,",
                  u"and the hover frame shows the unit that will be read."};
    return page;
}

// The loops follow the size of the first picture, so the second must be at least as large.
int CountDifferent(const Bitmap& a, const Bitmap& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            n += a.Pixel(x, y) != b.Pixel(x, y);
    }
    return n;
}

// The highlight control's way of framing a unit in the browser, and of removing the frame: it
// draws into the browser's document window through the window's context, then invalidates the
// area so that the browser paints its page there again.
TEST(ScreenImage, AFrameDrawnIntoTheBrowserIsGoneOnceTheBrowserRepaintsTheInvalidatedArea) {
    Program browser(u"iexplore.exe");
    const auto ie = BuildInternetExplorer(browser, u"Page", {100, 100, 900, 600});
    const PageLook page = Page();
    ShowPage(browser, ie.document, page);
    PaintNow(browser, ie.document);
    const Bitmap before = desktop::RenderWindow(ie.document);
    SaveForReview(before, "browser_page");

    const RECT unit = LineRect(page, 1);
    // The frame reaches 4 pixels to the left of the line and 2 above and below it, but not past
    // its right end. A line from 10 to 110 gives x = 6 and width = 104, which ends at 110 again.
    const int x = unit.left - 4, y = unit.top - 2;
    const int width = unit.width() + 4, height = unit.height() + 4;
    {
        // The context lives only in this block, so it is given back before the window is rendered.
        auto dc = gdi::GetDC(ie.document);
        ASSERT_TRUE(dc.has_value());
        dc->SelectPen({gdi::PS_DOT, 1, RGB(255, 0, 0)});
        dc->SelectBrush(gdi::Brush::Null());
        // In opaque mode the gaps of a dotted pen would be filled with the background colour.
        // Transparent mode lets the page show through them, which is checked below at x + 3.
        dc->SetBkMode(gdi::TRANSPARENT);
        dc->Rectangle(gdi::RectOfSize(x, y, width, height));
        dc->SelectBrush(gdi::Brush::Solid(RGB(255, 255, 160)));
        // PATAND keeps only the bits that pattern and page share: white paper takes the brush's
        // colour and black text stays black. The area starts two pixels in and stops just before
        // the right and bottom edges, so the frame keeps its own colour.
        dc->PatBlt(x + 2, y + 2, width - 3, height - 3, gdi::PATAND);
    }
    const Bitmap framed = desktop::RenderWindow(ie.document);
    SaveForReview(framed, "browser_page_framed");
    EXPECT_EQ(framed.Pixel(x, y), RGB(255, 0, 0)) << "the dotted frame's first dot";
    EXPECT_EQ(framed.Pixel(x + 3, y), before.Pixel(x + 3, y)) << "a gap of the dotted frame";
    EXPECT_EQ(framed.Pixel(x + 3, y + 3), RGB(255, 255, 160)) << "white paper AND the shade";
    // The top and bottom edges together hold at most twice the width in pixels, so a higher count
    // means that more than those two lines was drawn.
    EXPECT_GT(CountDifferent(before, framed), 2 * width);

    // eraseRect: the frame's rectangle and one pixel more, background erased.
    ASSERT_TRUE(gdi::InvalidateRect(ie.document, RECT{x, y, x + width + 1, y + height + 1}, true));
    // Invalidating only marks the area. The page comes back when the browser's window paints, so
    // the picture must not be taken before that.
    PaintNow(browser, ie.document);
    const Bitmap after = desktop::RenderWindow(ie.document);
    SaveForReview(after, "browser_page_erased");
    EXPECT_TRUE(after.SamePixels(before)) << CountDifferent(before, after) << " pixels differ";
}

// The windows made by a test are owned by the fixture and go with it, so the next test finds the
// screen without them.
class OwnWindows : public ::testing::Test {
protected:
    HWND Make(RECT rect, win::StyleBits exStyle, COLORREF fill) {
        win::RegisterClass({u"ScreenImageTest", nullptr});
        win::CreateWindowParams params;
        params.className = u"ScreenImageTest";
        params.style = win::WS_POPUP | win::WS_VISIBLE;
        params.exStyle = exStyle;
        params.rect = rect;
        windows_.emplace_back(win::CreateWindow(params));
        const HWND hwnd = windows_.back();
        // The paint that is due is done first. If it came after the fill, it could erase the
        // colour that the tests look for.
        gdi::UpdateWindow(hwnd);
        gdi::GetDC(hwnd)->FillRect(win::GetClientRect(hwnd), gdi::Brush::Solid(fill));
        return hwnd;
    }
    std::vector<win::ScopedWindow> windows_;
};

TEST_F(OwnWindows, ARoundRectangleRegionCutsTheWindowOnTheScreenAndUnderThePointer) {
    const COLORREF desktop = gdi::ScreenBackground()->Pixel(0, 0);
    const HWND skin = Make({200, 200, 400, 300}, 0, RGB(200, 0, 0));
    // The region is given in the window's own coordinates, so its corner is (0, 0) and not (200,
    // 200). A corner ellipse of 60 by 60 rounds off 30 pixels each way.
    gdi::SetWindowRgn(skin, gdi::Region::RoundRect({0, 0, 200, 100}, 60, 60), true);
    const Bitmap screen = desktop::RenderScreen();
    SaveForReview(screen, "screen_round_region");
    EXPECT_EQ(screen.Pixel(200, 200), desktop) << "the cut corner shows the desktop";
    // The right and bottom of a rectangle lie outside it, so (399, 299) is the window's last
    // pixel.
    EXPECT_EQ(screen.Pixel(399, 299), desktop);
    EXPECT_EQ(screen.Pixel(300, 200), RGB(200, 0, 0)) << "the top edge's middle stays";
    EXPECT_EQ(screen.Pixel(300, 250), RGB(200, 0, 0));
    // The region also cuts the window for the pointer: at the removed corner the hit test goes
    // through to the desktop.
    EXPECT_EQ(win::WindowFromPoint({200, 200}), win::GetDesktopWindow());
    EXPECT_EQ(win::WindowFromPoint({300, 250}), skin);
}

TEST_F(OwnWindows, ALayeredWindowShowsOnlyWithItsAttributesAndBlendsAtAlpha128) {
    Make({0, 0, 200, 200}, 0, RGB(255, 255, 255));
    // The mask is made after the white window and so lies over it, as a band from 50 to 100 down
    // the screen.
    const HWND mask = Make({0, 50, 400, 100}, win::WS_EX_LAYERED, RGB(0, 0, 0));
    EXPECT_EQ(desktop::RenderScreen().Pixel(100, 75), RGB(255, 255, 255))
        << "a layered window without attributes is not drawn";

    ASSERT_TRUE(gdi::SetLayeredWindowAttributes(mask, 0, 128, gdi::LWA_ALPHA));
    const Bitmap screen = desktop::RenderScreen();
    SaveForReview(screen, "screen_layered");
    const COLORREF blended = screen.Pixel(100, 75);
    // Black at alpha 128 over white leaves 255 * (255 - 128) / 255 = 127. One step either way is
    // allowed for rounding.
    EXPECT_NEAR(GetRValue(blended), 127, 1);
    EXPECT_NEAR(GetGValue(blended), 127, 1);
    EXPECT_EQ(screen.Pixel(100, 25), RGB(255, 255, 255)) << "above the band";

    // Only the colour key is switched on here. The whole mask is filled with the key colour, so
    // nothing of it remains and the white below shows again.
    ASSERT_TRUE(gdi::SetLayeredWindowAttributes(mask, RGB(0, 0, 0), 255, gdi::LWA_COLORKEY));
    EXPECT_EQ(desktop::RenderScreen().Pixel(100, 75), RGB(255, 255, 255))
        << "the key colour is see-through";
}

TEST(ScreenImage, TheScreenWithABrowserAndAShapedToolbarIsSavedAsAPicture) {
    Program browser(u"iexplore.exe");
    const auto ie = BuildInternetExplorer(browser, u"Page", {40, 40, 1000, 700});
    ShowPage(browser, ie.document, Page());
    PaintNow(browser, ie.document);

    win::RegisterClass({u"ScreenImageToolbar", nullptr});
    win::CreateWindowParams params;
    params.className = u"ScreenImageToolbar";
    params.style = win::WS_POPUP | win::WS_VISIBLE;
    params.exStyle = win::WS_EX_TOPMOST;
    // The rectangle is 640 by 83 pixels, the same size as the fill and the region below. They have
    // to change together.
    params.rect = {600, 80, 1240, 163};
    const win::ScopedWindow toolbar(win::CreateWindow(params));
    gdi::UpdateWindow(toolbar);
    {
        auto dc = gdi::GetDC(toolbar);
        dc->FillRect({0, 0, 640, 83}, gdi::Brush::Solid(RGB(40, 90, 160)));
        dc->SelectFont({u"MS Sans Serif", -16, gdi::FW_BOLD});
        dc->SetTextColor(RGB(255, 255, 255));
        dc->SetBkMode(gdi::TRANSPARENT);
        dc->TextOut(40, 30, u"Vocaline 6 Toolbar");
    }
    gdi::SetWindowRgn(toolbar, gdi::Region::RoundRect({0, 0, 640, 83}, 40, 40), true);

    const std::filesystem::path file = std::filesystem::path(VL_DESKTOP_REVIEW_DIR) / "screen.png";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(desktop::SaveScreenAsPng(file));
    const auto picture = desktop::RenderScreen();
    EXPECT_EQ(picture.size(), (gdi::SIZE{1920, 1080}));
    // The point is (20, 40) inside the toolbar, left of the text that starts at 40, and it also
    // lies within the browser's rectangle.
    EXPECT_EQ(picture.Pixel(620, 120), RGB(40, 90, 160)) << "the toolbar is above the browser";
    EXPECT_TRUE(desktop::SaveWindowAsPng(ie.frame, file.parent_path() / "browser.png"));
    // No window has this handle, so saving must report failure.
    EXPECT_FALSE(desktop::SaveWindowAsPng(0x7FFFFFF0, file.parent_path() / "none.png"));
}

}  // namespace
}  // namespace vl::desktop::screen_image_test
