// The mask as the toolbar drives it: the windows' geometry after each pointer move, their alpha
// and colour, what is shown in each mode, values refused with every window unchanged, and the
// windows closed with the last object.
#include <gtest/gtest.h>

#include "aids/Shadeover/MaskWindow.h"
#include "aids/Shadeover/clsShadeover.h"
#include "aids/Shadeover/modShadeover.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/form.h"
#include "platform/forms/twips.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"

namespace shadeover_test {
namespace {

namespace so = vl::shadeover;

// Error 6, overflow, as an HRESULT: 0x800A0000 + 6.
constexpr HRESULT kOverflow = HRESULT(0x800A0006);

// A height in twips as a window has it: in whole pixels.
int Whole(int twips) {
    // Needed where a height is no whole number of pixels: at 15 twips each, 400 twips are 26.67
    // pixels, so the window cannot be exactly 400 high. 300 twips are 20 pixels and can be
    // compared directly.
    return vl::forms::PixelsToTwipsY(vl::forms::TwipsToPixelsY(twips));
}

// Makes the object directly through CreateClsShadeover, without registration, and looks at the
// windows from outside by finding the loaded forms by name. The helpers wrap members that take
// pointers, so tests can pass plain values.
class Shadeover : public ::testing::Test {
protected:
    void SetUp() override {
        vl::forms::SetEndAction([] {});
        ASSERT_EQ(so::CreateClsShadeover(IID__clsShadeover, mask.put_void()), S_OK);
    }
    void TearDown() override {
        // Released first, so that the windows close through ObjectGone before End() runs. The end
        // action is put back only after that.
        mask.reset();
        vl::forms::End();
        vl::forms::SetEndAction(nullptr);
    }
    HRESULT Properties(SHORT opacity, LONG colour, SHORT thickness, bool underlineMask) {
        VARIANT_BOOL mode = ToVariantBool(underlineMask);
        return mask->SetMaskProperties(&opacity, &colour, &thickness, &mode);
    }
    static std::shared_ptr<vl::forms::Form> Window(std::u16string_view name) {
        return vl::forms::FindForm(name);
    }
    static bool Shown(std::u16string_view name) {
        // A window that was never made or is already closed counts as not shown. Alpha has no such
        // check and needs the window to exist.
        const auto w = Window(name);
        return w && vl::win::IsWindowVisible(w->hWnd());
    }
    static int Alpha(std::u16string_view name) {
        const auto a = vl::gdi::GetLayeredWindowAttributes(Window(name)->hWnd());
        // -1 can't be mistaken for a real alpha, which lies between 0 and 255.
        return a ? a->alpha : -1;
    }
    bool Showing() {
        VARIANT_BOOL showing = 0;
        EXPECT_EQ(mask->get_Showing(&showing), S_OK);
        return FromVariantBool(showing);
    }
    void Switch(bool on) {
        VARIANT_BOOL value = ToVariantBool(on);
        ASSERT_EQ(mask->MaskClick(&value), S_OK);
    }
    void Mode(bool underlineMask) {
        // True asks for the two bands, false for the underline.
        VARIANT_BOOL value = ToVariantBool(underlineMask);
        ASSERT_EQ(mask->mskUnderlineStatusChange(&value), S_OK);
    }

    vl::com::ScopedApartment apartment;
    vl::com::ComPtr<_clsShadeover> mask;
};

TEST(MaskGeometry, TheClearStripFollowsThePointer) {
    struct Case {
        int pointerY;  // twips
        std::optional<int> top;
        int bottom;
    };
    // The cases sit on both sides of the limit: 300 - 300 = 0 is still a height, while 299 - 300 =
    // -1 gives none. The lower edge has no such limit and goes on as 299 + 300 = 599.
    for (const Case c : {Case{1500, 1200, 1800}, Case{300, 0, 600}, Case{299, std::nullopt, 599},
                         Case{150, std::nullopt, 450}}) {
        const so::MaskGeometry g = so::GeometryFor(c.pointerY, 28800);
        EXPECT_EQ(g.topHeight, c.top) << c.pointerY;
        EXPECT_EQ(g.bottomTop, c.bottom) << c.pointerY;
        EXPECT_EQ(g.underlineTop, c.bottom) << c.pointerY;
        EXPECT_EQ(g.underlineWidth, 28800);
    }
}

TEST_F(Shadeover, TheWindowsFollowEveryPointerMove) {
    // This call also makes the three windows, since setting the opacity asks for each of them. In
    // this mode the underline stays hidden, yet the loop expects it to move with the others.
    ASSERT_EQ(Properties(5, RGB(128, 128, 128), 3, true), S_OK);
    Switch(true);
    struct Step {
        int y;          // pixels
        int topHeight;  // twips
        int bottomTop;
    };
    // At y = 10 px the pointer is within 300 twips of the top: the upper band keeps its height.
    for (const Step s : {Step{100, 1200, 1800}, Step{10, 1200, 450}, Step{500, 7200, 7800}}) {
        // At 15 twips a pixel, y = 100 is 1500 twips, giving 1200 and 1800, and y = 500 is 7500,
        // giving 7200 and 7800. No messages are pumped before the checks: the move itself must
        // have placed the windows.
        vl::desktop::model::MovePointer({400, s.y});
        EXPECT_EQ(Window(u"TopMask")->Top(), 0);
        EXPECT_EQ(Window(u"TopMask")->Height(), s.topHeight) << s.y;
        EXPECT_EQ(Window(u"BottomMask")->Top(), s.bottomTop) << s.y;
        EXPECT_EQ(Window(u"UnderlineMouse")->Top(), s.bottomTop) << s.y;
    }
    const auto underline = Window(u"UnderlineMouse");
    EXPECT_EQ(underline->Width(), 1920 * 15) << "the screen's width";
    EXPECT_EQ(underline->Height(), 300) << "thickness 3";
    // The lower band is only moved, never resized.
    EXPECT_EQ(Window(u"BottomMask")->Height(), 100005) << "the design height stays";
}

TEST_F(Shadeover, OpacityIsCheckedBeforeAnyWindowChanges) {
    ASSERT_EQ(Properties(10, RGB(0, 0, 255), 4, true), S_OK);
    for (const auto* name : {u"TopMask", u"BottomMask", u"UnderlineMouse"}) {
        EXPECT_EQ(Alpha(name), 250) << "opacity 10";
        EXPECT_EQ(Window(name)->BackColor(), OLE_COLOR(RGB(0, 0, 255)));
    }
    // Out of range: the call fails and nothing changes, neither alpha, nor colour, nor thickness.
    for (const SHORT opacity : {SHORT(11), SHORT(-1), SHORT(2000)}) {
        // The colour, thickness and mode differ from those set above, so a partly applied call
        // would show in the checks below.
        EXPECT_EQ(Properties(opacity, RGB(255, 0, 0), 7, false), kOverflow) << opacity;
        SHORT value = opacity;
        EXPECT_EQ(mask->setOpacity(&value), kOverflow) << opacity;
    }
    // 400 is above the limit of 327: 400 x 100 = 40000 does not fit a 16-bit integer.
    SHORT thick = 400;
    EXPECT_EQ(mask->setThickness(&thick), kOverflow);
    for (const auto* name : {u"TopMask", u"BottomMask", u"UnderlineMouse"}) {
        EXPECT_EQ(Alpha(name), 250) << "unchanged";
        EXPECT_EQ(Window(name)->BackColor(), OLE_COLOR(RGB(0, 0, 255)));
    }
    // Still the height from thickness 4; the refused 7 would have made it about 700 twips.
    EXPECT_EQ(Window(u"UnderlineMouse")->Height(), Whole(400));

    // 0 is the lowest opacity allowed.
    SHORT clear = 0;
    ASSERT_EQ(mask->setOpacity(&clear), S_OK);
    EXPECT_EQ(Alpha(u"BottomMask"), 0) << "fully transparent";
}

TEST_F(Shadeover, TheModeDecidesWhatShows) {
    // Only stores the mode and sets up the windows; nothing shows until ShowMask.
    ASSERT_EQ(Properties(5, RGB(0, 0, 0), 3, false), S_OK);
    EXPECT_FALSE(Showing());
    ASSERT_EQ(mask->ShowMask(), S_OK);
    EXPECT_TRUE(Showing());
    EXPECT_TRUE(Shown(u"UnderlineMouse"));
    EXPECT_FALSE(Shown(u"TopMask"));

    // The mode changed while the switch is off: only the next ShowMask sees it.
    Mode(true);
    EXPECT_TRUE(Shown(u"UnderlineMouse"));
    // Returns early because the flag is still set, so the bands do not appear although the mode
    // now asks for them. The hideMask below clears the flag, and the ShowMask after it follows the
    // new mode.
    ASSERT_EQ(mask->ShowMask(), S_OK);
    EXPECT_TRUE(Shown(u"UnderlineMouse")) << "already showing: nothing new";
    ASSERT_EQ(mask->hideMask(), S_OK);
    EXPECT_FALSE(Showing());
    EXPECT_FALSE(Shown(u"UnderlineMouse"));
    ASSERT_EQ(mask->ShowMask(), S_OK);
    EXPECT_TRUE(Shown(u"TopMask"));
    EXPECT_TRUE(Shown(u"BottomMask"));

    // With the user's switch on, a new mode shows at once.
    Switch(true);
    // The bands are already up, so Switch(true) only recorded the switch. With it on, this call
    // hides the bands and shows the underline in one go.
    Mode(false);
    EXPECT_TRUE(Shown(u"UnderlineMouse"));
    EXPECT_FALSE(Shown(u"TopMask"));
    EXPECT_FALSE(Shown(u"BottomMask"));
    Switch(false);
    EXPECT_FALSE(Shown(u"UnderlineMouse"));

    // Showing is the caller's to set too; it shows nothing.
    ASSERT_EQ(mask->put_Showing(VARIANT_TRUE), S_OK);
    ASSERT_EQ(mask->ShowMask(), S_OK);
    EXPECT_FALSE(Shown(u"UnderlineMouse"));
}

TEST_F(Shadeover, TheLastReleaseClosesTheWindows) {
    ASSERT_EQ(Properties(5, RGB(0, 0, 0), 3, true), S_OK);
    ASSERT_EQ(mask->ShowMask(), S_OK);
    vl::com::ComPtr<_clsShadeover> second;
    ASSERT_EQ(so::CreateClsShadeover(IID__clsShadeover, second.put_void()), S_OK);
    // The count drops from 2 to 1, so the hook and the windows stay.
    second.reset();
    EXPECT_TRUE(Shown(u"TopMask")) << "another object still uses them";
    // Now the count reaches 0. The underline was never shown in this mode, but it was made along
    // with the others and must close too.
    mask.reset();
    for (const auto* name : {u"TopMask", u"BottomMask", u"UnderlineMouse"})
        EXPECT_FALSE(Window(name)) << "closed";
    // The move must pass without harm once the hook is removed and the window slots are empty.
    vl::desktop::model::MovePointer({10, 700});  // nobody follows the pointer any more
}

TEST_F(Shadeover, RegisteredAndBoundLate) {
    ASSERT_EQ(vl::com::RegisterServer(SHADEOVER_MODULE), S_OK);
    vl::com::ComPtr<IDispatch> object;
    ASSERT_EQ(vl::com::CoCreate(u"Shadeover.clsShadeover", object), S_OK);
    DISPID properties = 0, showing = 0;
    ASSERT_EQ(vl::com::GetDispId(object.get(), u"SetMaskProperties", properties), S_OK);
    ASSERT_EQ(vl::com::GetDispId(object.get(), u"Showing", showing), S_OK);
    // The arguments go in by value although the member itself takes pointers, and the call must
    // still succeed. 255 as a colour is pure red, as red is the lowest byte.
    ASSERT_EQ(vl::com::CallMethod(object.get(), properties,
                                  {vl::com::Variant::I2(7), vl::com::Variant(LONG(255)),
                                   vl::com::Variant::I2(2), vl::com::Variant(true)}),
              S_OK);
    // 7 x 25 = 175.
    EXPECT_EQ(Alpha(u"TopMask"), 175);
    EXPECT_EQ(Window(u"UnderlineMouse")->Height(), Whole(200));
    vl::com::Variant value;
    ASSERT_EQ(vl::com::GetProperty(object.get(), showing, value), S_OK);
    // Only the type is checked: a late-bound caller must get a Boolean, not a plain number.
    EXPECT_EQ(value.vt, VT_BOOL);
}

}  // namespace
}  // namespace shadeover_test
