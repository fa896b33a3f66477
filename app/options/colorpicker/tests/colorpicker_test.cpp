// The colour picker control as a form hosts it: registered, made by its ProgID, standing in the
// host's window; the user opens its palette and picks, or moves with the arrow keys; the host's
// handlers hear event 3 for the user's picks only and answer the key events by reference.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/options/colorpicker/ColorPicker.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/forms/buttons.h"
#include "platform/forms/driving.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted_control.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace colorpicker_test {
namespace {

namespace f = vl::forms;
namespace com = vl::com;
namespace win = vl::win;
namespace desk = vl::desktop;
namespace cp = vl::colorpicker;
using namespace MBColorPicker;

class frmPick : public f::Form {
public:
    frmPick() : Form(u"frmPick") {}
    f::Ref<f::HostedControl> picker{*this, u"picker"};
    f::Ref<f::CommandButton> other{*this, u"other"};
    std::vector<std::u16string> heard;
    // What the handlers of events 4 and 5 put into their by-reference key code; none: untouched.
    std::optional<SHORT> keyAnswer;

protected:
    void Design() override {
        auto& p = Add<f::HostedControl>(u"picker", {120, 120, 735, 345}, kColorPickerProgId,
                                        IID__DColorPickerEvents);
        p.OnEvent(ColourPicked, [this](f::EventArguments& e) {
            heard.push_back(u"picked " + e.Value(0).ToString());
        });
        p.OnEvent(KeyDown, [this](f::EventArguments& e) {
            heard.push_back(u"key down " + e.Value(0).ToString());
            if (keyAnswer) e.Set(0, com::Variant::I2(*keyAnswer));
        });
        p.OnEvent(KeyUp, [this](f::EventArguments& e) {
            if (keyAnswer) e.Set(0, com::Variant::I2(*keyAnswer));
        });
        p.OnEvent(DroppedDown, [this](f::EventArguments&) { heard.push_back(u"dropped"); });
        Add<f::CommandButton>(u"other", {120, 600, 735, 345}).Caption(u"Other");
    }
    void Form_Load() override { picker->Call(AttachWindow, {com::Variant(LONG(picker->hWnd()))}); }
};

class ColourPickerControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::RegisterServer(MBCOLORPICKER_MODULE), S_OK);
        f::SetEndAction([] {});
        desk::model::ResetKeyboard();
        desk::model::MovePointer({0, 0});
        form = f::New<frmPick>();
        form->Show();
    }
    void TearDown() override {
        f::End();
        f::SetEndAction(nullptr);
    }

    static win::HWND Palette() { return win::FindWindow(cp::kPaletteClass, std::nullopt); }
    // A click on the palette's cell (0 for the first), as the user gives it.
    static void ClickCell(int cell, int columns = 4) {
        const win::RECT r = win::GetWindowRect(Palette());
        const int half = cp::kCellPixels / 2;
        desk::model::MovePointer({r.left + 2 + (cell % columns) * cp::kCellPixels + half,
                                  r.top + 2 + (cell / columns) * cp::kCellPixels + half});
        desk::model::Click();
        f::DoEvents();
    }
    LONG Colour() { return form->picker->GetProperty(Color).ToLong(); }

    com::ScopedApartment apartment;
    std::shared_ptr<frmPick> form;
};

TEST_F(ColourPickerControl, StartsWithTheFifteenColourPaletteAndRaisesNothingForCode) {
    auto& picker = *form->picker;
    for (int n = 1; n <= 15; ++n) {
        std::u16string name = u"color";
        for (char c : std::to_string(n))
            name += char16_t(c);
        EXPECT_EQ(picker.Get(name).ToLong(), kPalette[n - 1]) << n;
    }
    EXPECT_EQ(picker.GetProperty(Columns).ToLong(), 4);
    EXPECT_EQ(picker.GetProperty(NumColors).ToLong(), 16);
    EXPECT_TRUE(picker.GetProperty(Enabled).ToBool());

    picker.PutProperty(Color, com::Variant(LONG(65535)));
    EXPECT_EQ(Colour(), 65535);
    EXPECT_EQ(picker.Get(u"Color").ToLong(), 65535);
    EXPECT_TRUE(form->heard.empty()) << "a colour from code is no pick";
}

TEST_F(ColourPickerControl, AClickOpensThePaletteAndAPickReportsTheColour) {
    f::drive::Press(*form->picker);
    ASSERT_NE(Palette(), 0u);
    EXPECT_EQ(form->heard, std::vector<std::u16string>{u"dropped"});

    ClickCell(9);  // red
    EXPECT_EQ(Palette(), 0u) << "a pick closes the palette";
    EXPECT_EQ(Colour(), 255);
    EXPECT_EQ(form->heard.back(), u"picked 255");

    // The sixteenth cell holds no colour: a click there picks nothing.
    form->heard.clear();
    f::drive::Press(*form->picker);
    ClickCell(15);
    EXPECT_NE(Palette(), 0u);
    EXPECT_EQ(Colour(), 255);
    EXPECT_EQ(form->heard, std::vector<std::u16string>{u"dropped"});
    // A second click on the face closes it again, and so does the focus moving on.
    f::drive::Press(*form->picker);
    EXPECT_EQ(Palette(), 0u);
    f::drive::Press(*form->picker);
    ASSERT_NE(Palette(), 0u);
    form->other->SetFocus();
    EXPECT_EQ(Palette(), 0u);
}

TEST_F(ColourPickerControl, ADisabledPickerTakesNoPick) {
    form->picker->PutProperty(Enabled, com::Variant(false));
    f::drive::Press(*form->picker);
    EXPECT_EQ(Palette(), 0u);
    form->picker->SetFocus();
    f::drive::PressKey(desk::VK_RIGHT);
    EXPECT_EQ(Colour(), 0);
    EXPECT_EQ(form->heard, std::vector<std::u16string>{u"key down 39"});
}

TEST_F(ColourPickerControl, ArrowKeysPickTheNeighbourUnlessTheHostTakesTheKey) {
    form->picker->PutProperty(Color, com::Variant(LONG(32768)));  // green, colour 3
    form->picker->SetFocus();
    f::drive::PressKey(desk::VK_RIGHT);
    EXPECT_EQ(Colour(), 32896);
    EXPECT_EQ(form->heard, (std::vector<std::u16string>{u"key down 39", u"picked 32896"}));

    form->heard.clear();
    form->keyAnswer = 0;
    f::drive::PressKey(desk::VK_LEFT);
    EXPECT_EQ(Colour(), 32896) << "a key the host set to 0 is not acted on";
    EXPECT_EQ(form->heard, std::vector<std::u16string>{u"key down 37"});
}

}  // namespace
}  // namespace colorpicker_test
