// The window built for each choice of buttons: the skin under them, where every button sits and
// how wide the window is; and the same bar in pixels at other resolutions.
#include <gtest/gtest.h>

#include "aids/Toolbar/tests/toolbar_fixture.h"
#include "platform/desktop/screen.h"
#include "platform/forms/twips.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"

namespace toolbar_test {
namespace {

struct Build {
    bool dict, trans;
    std::u16string_view skin;
    int width;                 // twips
    std::array<int, 8> lefts;  // -1: removed
};

const Build kBuilds[] = {
    {true, true, u"ToolbarFull.gif", 9588, {1680, 2640, 3600, 4560, 5520, 6480, 7440, 8400}},
    {false, true, u"ToolbarMed.gif", 8628, {1680, 2640, 3600, -1, 4560, 5520, 6480, 7440}},
    // Dictionary takes Translate's place, so it is not left under the Mask button.
    {true, false, u"ToolbarMed.gif", 8628, {1680, 2640, -1, 3600, 4560, 5520, 6480, 7440}},
    {false, false, u"ToolbarSm.gif", 7668, {1680, 2640, -1, -1, 3600, 4560, 5520, 6480}},
};

TEST_F(ToolbarTest, EachChoiceOfButtonsHasItsSkinAndPlaces) {
    for (const Build& b : kBuilds) {
        SCOPED_TRACE(testing::Message() << "dict " << b.dict << ", trans " << b.trans);
        Create();
        ShowBar(b.dict, b.trans);
        tb::Toolbar& bar = Bar();
        EXPECT_EQ(vl::win::FileNamePart(bar.Picture1->GetPicture().file()), b.skin);
        const tb::ToolbarLayout layout = tb::LayoutFor(b.dict, b.trans, 96);
        EXPECT_EQ(layout.skin, b.skin);
        EXPECT_EQ(layout.width, b.width);
        EXPECT_EQ(layout.height, 1536);
        // The window has it in whole pixels.
        EXPECT_EQ(vl::win::GetWindowRect(bar.hWnd()).width(), vl::forms::TwipsToPixelsX(b.width));
        for (int id = 0; id < tb::kButtonCount; ++id) {
            auto& button = bar.Button(tb::ButtonId(id));
            if (b.lefts[id] < 0) {
                EXPECT_FALSE(button.Visible()) << id;
                EXPECT_FALSE(button.Enabled()) << id;
                EXPECT_EQ(button.Width(), 0) << id;
                continue;
            }
            EXPECT_EQ(button.Left(), b.lefts[id]) << id;
            EXPECT_EQ(button.Top(), 540) << id;
            // Every button lies wholly over the skin's outline.
            const vl::win::RECT r = button.PixelRectInForm();
            const auto region = vl::gdi::GetWindowRgn(bar.hWnd());
            ASSERT_TRUE(region);
            for (const vl::win::POINT p : {vl::win::POINT{r.left, r.top},
                                           {r.right - 1, r.top},
                                           {r.left, r.bottom - 1},
                                           {r.right - 1, r.bottom - 1}})
                EXPECT_TRUE(region->Contains(p)) << id;
        }
        EXPECT_EQ(vl::win::GetWindowText(bar.hWnd()), tb::kToolbarTitle);
        EXPECT_FALSE(vl::gdi::GetWindowRgn(bar.hWnd())->Contains({0, 0})) << "the key colour";
        toolbar.reset();
        EXPECT_FALSE(vl::forms::FindForm(u"Toolbar")) << "the release closes the window";
    }
}

TEST_F(ToolbarTest, OtherResolutionsKeepTheBarsPixels) {
    for (const int dpi : {120, 144}) {
        SCOPED_TRACE(dpi);
        vl::desktop::model::SetScreen(1920, 1080, dpi);
        Create();
        ShowBar(false, true);
        tb::Toolbar& bar = Bar();
        // Mask takes Dictionary's place: 304 px from the left, 57 px square, as at 96 DPI.
        const vl::win::RECT mask = bar.chkMask->PixelRectInForm();
        EXPECT_EQ(mask.left, 304);
        EXPECT_EQ(mask.top, 36);
        EXPECT_EQ(mask.width(), 57);
        EXPECT_EQ(bar.btnHide->PixelRectInForm().left, 496);
        EXPECT_EQ(vl::win::GetWindowRect(bar.hWnd()).width(), 8628 / 15);
        toolbar.reset();
    }
    vl::desktop::model::SetScreen(1920, 1080, 96);
}

}  // namespace
}  // namespace toolbar_test
