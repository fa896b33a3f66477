// The mask preview through the real toolbar and screen mask: the dialog's opacity slider at 10
// gives the mask windows the alpha 250, as the composed screen shows it.
#include <gtest/gtest.h>

#include <optional>

#include "app/options/tests/options_fixture.h"
#include "app/shell/ComCalls.h"
#include "interfaces/prjToolbar.h"
#include "platform/com/creation.h"
#include "platform/desktop/screen.h"
#include "platform/desktop/screen_image.h"
#include "platform/gdi/window_paint.h"
#include "platform/win/machine.h"
#include "platform/win/window.h"

namespace vl::app::testing {
namespace {

class MaskPreview : public OptionsDialogTest {
protected:
    void SetUp() override {
        ASSERT_EQ(com::RegisterServer(TOOLBAR_MODULE), S_OK);
        ASSERT_EQ(com::RegisterServer(SHADEOVER_MODULE), S_OK);
        pictures_.emplace();
        OptionsDialogTest::SetUp();
        program.state.frmMainAct.VLToolbar = app::CreateObject<IDispatch>(CLSID_clsToolbar);
    }
    void TearDown() override {
        program.state.frmMainAct.VLToolbar.reset();
        // The toolbar's and the mask's windows go with their forms.
        for (const auto& other : forms::Forms())
            if (other.get() != form.get()) other->Unload();
        OptionsDialogTest::TearDown();
        pictures_.reset();
    }
    std::optional<ToolbarPicturesShipped> pictures_;
};

TEST_F(MaskPreview, OpacityTenGivesTheMaskWindowsAlpha250OnTheScreen) {
    SelectTab(5);
    form->rdShadeover->Value(true);
    form->sdrOpacity->Value(3);
    // The user switches the mask on at the toolbar.
    CallByName(program.state.frmMainAct.VLToolbar.get(), u"showBar");
    const auto bar = forms::FindForm(u"Toolbar");
    ASSERT_TRUE(bar);
    static_cast<forms::CheckBox&>(*bar->FindControl(u"chkMask")).Value(forms::CheckBox::kChecked);
    form->sdrOpacity->Value(10);
    forms::DoEvents();
    const auto top = forms::FindForm(u"TopMask");
    ASSERT_TRUE(top);
    const auto attributes = gdi::GetLayeredWindowAttributes(top->hWnd());
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->alpha, 250);
    // Blue over the desktop at 250 of 255: blue shows through all but a trace.
    CallByName(program.state.frmMainAct.VLToolbar.get(), u"mskColourChange",
               {com::Variant(LONG(16711680))});
    forms::DoEvents();
    const win::RECT band = win::GetWindowRect(forms::FindForm(u"BottomMask")->hWnd());
    const win::POINT at{desktop::ScreenWidth() - 10, desktop::ScreenHeight() - 10};
    ASSERT_TRUE(at.y >= band.top && at.y < band.bottom) << band.top << " " << band.bottom;
    const gdi::Bitmap screen = desktop::RenderScreen();
    EXPECT_TRUE(screen.SaveAsPng(Picture("mask-opacity-10.png")));
    const COLORREF pixel = screen.Pixel(at.x, at.y);
    EXPECT_GE(GetBValue(pixel), 250) << std::hex << pixel;
    EXPECT_LE(GetRValue(pixel), 5) << std::hex << pixel;
}

}  // namespace
}  // namespace vl::app::testing
