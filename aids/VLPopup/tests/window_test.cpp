// The notice's window: its layout with and without a logo and a progress bar, what reaches an
// open window, and the composed screen with notices growing and a progress bar at 40%, written
// as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "aids/VLPopup/modFunctions.h"
#include "aids/VLPopup/tests/popup_fixture.h"
#include "platform/base/colour.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/screen_image.h"
#include "platform/forms/picture_object.h"
#include "platform/forms/twips.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/image.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/window.h"

namespace popup_test {
namespace {

namespace fs = std::filesystem;

// A small square logo of one colour.
com::ComPtr<IPictureDisp> Logo() {
    // The image is filled pixel by pixel with one opaque colour, so its size is fixed at 16 by 16.
    auto image = std::make_shared<vl::gdi::Image>(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image->Set(x, y, {30, 90, 200, 255});
    // The image is moved into the picture, so it must not be used after this line.
    return vl::forms::MakePictureObject(vl::forms::PictureOfImage(std::move(image)));
}

// The fixture is unchanged; the derived class only gives these tests a suite name of their own.
class Window : public PopupTest {};

TEST_F(Window, ANewMessageHasTheDefaults) {
    auto m = NewMessage();
    // Both start at values other than the expected ones, so a getter that writes nothing fails the
    // test.
    OLE_COLOR fore = 1, back = 0;
    m->get_ForeColor(&fore);
    m->get_BackColor(&back);
    EXPECT_EQ(fore, 0u);
    EXPECT_EQ(back, 0x8000000Fu);
    VARIANT_BOOL flag = VARIANT_TRUE;
    // The getters share one signature, so a list of member pointers covers them in a single loop.
    for (auto get : {&_clsPUM::get_Clickable, &_clsPUM::get_ProgressBar, &_clsPUM::get_Sticky,
                     &_clsPUM::get_Visible, &_clsPUM::get_Disconnected}) {
        ASSERT_EQ((m.get()->*get)(&flag), S_OK);
        EXPECT_EQ(flag, VARIANT_FALSE);
    }
    LONG value = -1;
    m->put_Value(55);  // no window: only stored
    m->get_Value(&value);
    EXPECT_EQ(value, 55);
    com::ComPtr<IPictureDisp> none;
    m->get_Logo(none.put());
    EXPECT_FALSE(none);
    // The manager's defaults, the anchor from the work area.
    LONG n = 0;
    // XPos is expected 2500 short of the work area's width, which is exactly the default
    // MessageWidth, and YPos at its full height.
    const std::pair<HRESULT (_clsPUMS::*)(LONG*), LONG> defaults[] = {
        {&_clsPUMS::get_ShowDelay, 3000},
        {&_clsPUMS::get_ScrollDelay, 30},
        {&_clsPUMS::get_MovementIndex, 5},
        {&_clsPUMS::get_MessageWidth, 2500},
        {&_clsPUMS::get_MessageHeight, 1900},
        {&_clsPUMS::get_XPos, pu::WorkAreaWidth() - 2500},
        {&_clsPUMS::get_YPos, pu::WorkAreaHeight()},
        {&_clsPUMS::get_ParentHandle, 0}};
    for (const auto& [get, expected] : defaults) {
        ASSERT_EQ((manager.get()->*get)(&n), S_OK);
        EXPECT_EQ(n, expected);
    }
}

TEST_F(Window, TheLayoutFollowsTheLogoAndTheProgressBar) {
    // The two loops give four layouts, each with a fresh message because the settings are made
    // before Show.
    for (const bool withLogo : {false, true}) {
        for (const bool bar : {false, true}) {
            SCOPED_TRACE(std::string(withLogo ? "logo" : "no logo") + (bar ? ", bar" : ""));
            auto m = NewMessage();
            m->put_Caption(com::Bstr(u"Vocaline").get());
            m->put_ProgressBar(bar ? VARIANT_TRUE : VARIANT_FALSE);
            if (withLogo) m->putref_Logo(Logo().get());
            ASSERT_EQ(Show(m), S_OK);
            pu::frmPopUpMessage& w = WindowOf(m);
            const auto& logo = *w.imgLogo;
            const auto& caption = *w.lblCaption;
            const auto& border = *w.shpBorder;
            const auto& message = *w.lblMessage;
            EXPECT_EQ(caption.Width(), w.TextWidth(u"Vocaline")) << "sized to its text";
            // Without a logo the caption starts at 60; with one it starts 120 beyond the logo's
            // width.
            EXPECT_EQ(caption.Left(), withLogo ? logo.Width() + 120 : 60);
            // The border starts 120 below the height of the logo if there is one, otherwise below
            // that of the caption.
            EXPECT_EQ(border.Top(), 120 + (withLogo ? logo.Height() : caption.Height()));
            EXPECT_EQ(border.Left(), 30);
            // The bar takes its height plus 120 off the space in which the message is centred.
            // With a border of 1000, a bar of 200 and a message of 280, the reserve is 320 and the
            // message sits (1000 - 320 - 280) / 2 = 200 below the border's top.
            const int reserve = bar ? w.prgBar->Height() + 120 : 0;
            EXPECT_EQ(message.Top(),
                      border.Top() + (border.Height() - reserve - message.Height()) / 2);
            EXPECT_EQ(w.prgBar->Visible(), bar);
            EXPECT_EQ(w.imgClose->Left(), w.picHolder->Width() - 60 - w.imgClose->Width());
            EXPECT_EQ(w.Height(), 0) << "collapsed until the first tick";
            // Each pass closes its notice, so that the next layout is measured with no other one
            // open.
            manager->CloseAll();
        }
    }
}

TEST_F(Window, OnlyValueReachesAnOpenWindow) {
    auto m = NewMessage();
    m->put_Caption(com::Bstr(u"First").get());
    m->put_ProgressBar(VARIANT_TRUE);
    ASSERT_EQ(Show(m), S_OK);
    // Both properties are set after Show: the label must keep the text it was shown with, while
    // the bar must follow the new value.
    m->put_Caption(com::Bstr(u"Second").get());
    m->put_Value(40);
    pu::frmPopUpMessage& w = WindowOf(m);
    EXPECT_EQ(w.lblCaption->Caption(), u"First");
    EXPECT_EQ(w.prgBar->Value(), 40);
}

TEST_F(Window, FadingFollowsTheExtent) {
    manager->put_AllowFading(VARIANT_TRUE);
    // The index is the percentage grown per tick, so 50 reaches the full extent in two ticks: 255
    // * 0.5 gives 127.5 after the first, and 255 after the second.
    manager->put_MovementIndex(50);
    auto m = NewMessage();
    ASSERT_EQ(Show(m), S_OK);
    Tick();
    auto layered = vl::gdi::GetLayeredWindowAttributes(m->PopupHwnd());
    ASSERT_TRUE(layered);
    EXPECT_EQ(layered->alpha, 128) << "half grown, half opaque (127.5 rounded to even)";
    Tick();
    layered = vl::gdi::GetLayeredWindowAttributes(m->PopupHwnd());
    ASSERT_TRUE(layered);
    EXPECT_EQ(layered->alpha, 255);
}

TEST_F(Window, TheScreenWithNoticesGrowingAndAProgressBarAt40) {
    // The long delay keeps the first notice open throughout: the 30 ticks below move the clock by
    // only 30 * 30 = 900 ms.
    manager->put_ShowDelay(60000);
    auto progress = NewMessage();
    progress->put_Caption(com::Bstr(u"Vocaline").get());
    progress->put_Message(com::Bstr(u"\r\n\r\nVocaline is currently\r\nbeing updated.").get());
    progress->put_ProgressBar(VARIANT_TRUE);
    progress->putref_Logo(Logo().get());
    ASSERT_EQ(Show(progress), S_OK);
    // Twenty ticks at the default 5 percent make 100, so this notice is fully grown before the
    // others are shown.
    Ticks(20);
    progress->put_Value(40);
    std::vector<com::ComPtr<pu::clsPUM>> growing;
    for (const char16_t* text :
         {u"You are entering a secure site.\r\nVocaline will use a local voice\r\n\r\nDo not "
          u"show this again",
          u"A second notice"}) {
        // The vector holds a reference to each message, so its window can still be found after the
        // loop.
        growing.push_back(NewMessage());
        growing.back()->put_Caption(com::Bstr(u"Vocaline").get());
        growing.back()->put_Message(com::Bstr(text).get());
        growing.back()->put_Clickable(VARIANT_TRUE);
        ASSERT_EQ(Show(growing.back()), S_OK);
    }
    // Ten ticks at 5 percent leave the two new notices at half of 1900, which is 950 twips.
    Ticks(10);
    // Pending messages are handled before the screen is composed, so that the picture shows the
    // current state.
    vl::forms::DoEvents();
    const vl::gdi::Bitmap screen = vl::desktop::RenderScreen();
    const fs::path dir = VLPOPUP_REVIEW_DIR;
    fs::create_directories(dir);
    ASSERT_TRUE(screen.SaveAsPng(dir / "notices.png"));

    // Stacked upward from the work area's bottom: the full one, then two at half height.
    const vl::win::RECT p = vl::win::GetWindowRect(progress->PopupHwnd());
    // The order in the vector is the order of showing, so the second growing notice stands on top
    // of the first.
    const vl::win::RECT a = vl::win::GetWindowRect(growing[0]->PopupHwnd());
    const vl::win::RECT b = vl::win::GetWindowRect(growing[1]->PopupHwnd());
    EXPECT_EQ(p.bottom, vl::desktop::WorkArea().bottom);
    EXPECT_EQ(a.bottom, p.top);
    EXPECT_EQ(b.bottom, a.top);
    EXPECT_EQ(a.height(), 63) << "950 twips, whole pixels";

    // The bar: blocks of the highlight colour up to 40% of its inner width.
    pu::frmPopUpMessage& w = WindowOf(progress);
    // The bar's rectangle is relative to the form, while the picture is read in screen
    // coordinates; the client origin is added to get from one to the other.
    const vl::win::RECT bar = w.prgBar->PixelRectInForm();
    const vl::win::POINT origin = vl::win::ClientToScreen(progress->PopupHwnd(), {0, 0});
    const COLORREF highlight = vl::colour::GetSysColor(vl::colour::COLOR_HIGHLIGHT);
    // Stays -1 when no highlighted pixel is found, which the final check then rejects.
    int last = -1;
    // One row through the middle of the bar is enough, as the blocks are measured only by how far
    // right they reach.
    const int y = origin.y + (bar.top + bar.bottom) / 2;
    for (int x = 0; x < bar.width(); ++x)
        if (screen.Pixel(origin.x + bar.left + x, y) == highlight) last = x;
    // Two pixels at each side are left out of the inner width. A bar 104 wide gives 2 + 100 * 0.4
    // = 42, and since it is drawn in blocks the last pixel may lie up to 3 away.
    EXPECT_NEAR(last, 2 + (bar.width() - 4) * 0.4, 3);
}

}  // namespace
}  // namespace popup_test
