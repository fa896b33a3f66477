// The alternative keypress: the key names, the assignment box as keys are pressed in it, the
// stored assignment put back, and the registered combination pressed anywhere.
#include <gtest/gtest.h>

#include "app/options/tests/options_fixture.h"
#include "platform/base/text.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/forms/driving.h"
#include "platform/forms/keys.h"
#include "platform/win/hot_keys.h"
#include "platform/win/window_input.h"

namespace vl::app::testing {
namespace {

namespace drive = forms::drive;

// A combination as the hot-key control holds it.
struct Keys {
    int vKey = 0;
    bool ctrl = false, alt = false, shift = false;
    friend bool operator==(const Keys&, const Keys&) = default;
};

TEST(GetKeyName, NamesKeysByTheirCode) {
    struct Case {
        int code;
        std::u16string_view name;
    };
    const Case cases[] = {
        {48, u"0"},     {65, u"A"},      {90, u"Z"},          {96, u"`"},   {97, u"a"},
        {105, u"i"},    {112, u"F1"},    {127, u"F16"},       {120, u"F9"}, {186, u"':;'"},
        {192, u"'@''"}, {220, u"'|\\'"}, {223, u"'\u00AC`'"}, {27, u"Esc"}, {200, u""},
        {0, u""},       {-1, u""},       {1000, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frmMainAct::GetKeyName(c.code), c.name) << c.code;
}

class AlternativeKeypress : public OptionsDialogTest {
protected:
    void SetUp() override {
        OptionsDialogTest::SetUp();
        SelectTab(2);
        form->chkHotkey->Value(forms::CheckBox::kChecked);
        Assign(u"Ctl Alt F9", 120);
        form->ApplyHotKeySettings();
        ASSERT_TRUE(Registered());
    }

    // The combination registered with the system now, nullopt when none is.
    std::optional<Keys> Registered() const {
        const VBHotKey& hotKey = *form->HotKey;
        if (hotKey.hKey() == 0) return std::nullopt;
        EXPECT_FALSE(hotKey.WinKey());
        return Keys{hotKey.VKey(), hotKey.CtrlKey(), hotKey.AltKey(), hotKey.ShiftKey()};
    }

    void Assign(std::u16string_view text, int code) {
        form->txtHotKeyAssign(0).Text(text);
        program.state.modMain.gintHotKeyCode = static_cast<std::int16_t>(code);
    }
    // A key pressed in the box, with the dialog in front and no message left from before. The
    // user brings the dialog to the front: when a key closed it, the foreground went on to the
    // other program's window, which took that key's release.
    void PressInBox(int key, int shift) {
        program.UnloadMessageWindows();
        program.state.modMain.gstrMessage.clear();
        form->Show();
        win::model::ActivateWindow(form->hWnd());
        form->txtHotKeyAssign(0).SetFocus();
        drive::PressKey(key, shift);
    }
};

TEST_F(AlternativeKeypress, EachKeyPressedInTheBoxIsAcceptedOrChangesNothing) {
    const int ctrl = forms::kCtrlMask, alt = forms::kAltMask, shift = forms::kShiftMask;
    // Another program holds Ctrl+Alt+P.
    desktop::model::Program other(u"notepad.exe");
    const auto window = desktop::model::BuildDialog(other, u"Untitled", u"", {0, 0, 300, 200});
    bool held = false;
    other.Run([&] {
        held = win::RegisterHotKey(window.dialog, 7, win::MOD_CONTROL | win::MOD_ALT, 'P');
    });
    ASSERT_TRUE(held);

    const Keys f9{120, true, true, false};
    struct Case {
        int key, shift;
        std::u16string_view text;
        std::optional<Keys> registered;  // nullopt: nothing registered
        std::u16string_view message;
    };
    const std::u16string_view shiftRefused =
        u"The Shift Assignment is not allowed as this would disable all uppercase characters";
    const std::u16string_view altRefused =
        u"The Alt Assignment is not allowed as this would disable the accelerator key";
    const std::u16string_view held_elsewhere =
        u"This keypress is already used by another program. Your previous keypress is kept.";
    const Case cases[] = {
        {'A', shift, u"Ctl Alt F9", f9, shiftRefused},
        {'A', alt, u"Ctl Alt F9", f9, altRefused},
        {'A', 0, u"Ctl Alt F9", f9, u""},
        {forms::vbKeyControl, ctrl, u"Ctl Alt F9", f9, u""},
        {forms::vbKeySpace, ctrl, u"Ctl Alt F9", f9, u""},
        {forms::vbKeyBack, ctrl, u"Ctl Alt F9", f9, u""},
        {'P', ctrl | alt, u"Ctl Alt F9", f9, held_elsewhere},
        {97, ctrl, u"Ctl a", Keys{97, true, false, false}, u""},
        {200, ctrl | shift, u"Ctl Shft ", Keys{200, true, false, true}, u""},
        {'X', ctrl | alt | shift, u"Ctl Alt Shft X", Keys{'X', true, true, true}, u""},
        {forms::vbKeyEscape, 0, u"None", std::nullopt, u""},
        {'K', alt | shift, u"Alt Shft K", Keys{'K', false, true, true}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " shift " << c.shift);
        PressInBox(c.key, c.shift);
        if (c.key == 'P') {
            // The system gives a held combination's keys to their holder, so they reach the box
            // only when another program takes the combination between the press and its
            // registration: as the box's handler sees it.
            int key = c.key;
            form->txtHotKeyAssign_KeyDown(0, key, c.shift);
        }
        EXPECT_EQ(form->txtHotKeyAssign(0).Text(), c.text);
        EXPECT_EQ(Registered(), c.registered);
        if (c.registered) {
            EXPECT_EQ(program.state.modMain.gintHotKeyCode, c.registered->vKey);
        }
        EXPECT_EQ(program.state.modMain.gstrMessage, c.message);
    }
}

TEST_F(AlternativeKeypress, TheRegisteredCombinationPressedAnywhereRaisesHotkeyPressed) {
    int pressed = 0;
    form->HotKey->HotkeyPressed = [&] { ++pressed; };
    PressInBox('M', forms::kCtrlMask | forms::kShiftMask);
    ASSERT_EQ(form->txtHotKeyAssign(0).Text(), u"Ctl Shft M");
    form->Hide();
    desktop::model::TypeKey('M', {desktop::VK_CONTROL, desktop::VK_SHIFT});
    forms::DoEvents();
    EXPECT_EQ(pressed, 1);
    desktop::model::TypeKey(120, {desktop::VK_CONTROL, desktop::VK_MENU});
    forms::DoEvents();
    EXPECT_EQ(pressed, 1) << "the previous combination was given up";
}

TEST_F(AlternativeKeypress, TypingNeverChangesTheTextAndArrivingSelectsIt) {
    form->cmdOK->SetFocus();
    form->txtHotKeyAssign(0).SetFocus();
    EXPECT_EQ(form->txtHotKeyAssign(0).SelLength(), 10);
    drive::Type(u"hello");
    EXPECT_EQ(form->txtHotKeyAssign(0).Text(), u"Ctl Alt F9");
    EXPECT_TRUE(Registered());
}

TEST_F(AlternativeKeypress, AStoredAssignmentIsRegisteredOnlyWhenSwitchedOnAndNamed) {
    struct Case {
        std::u16string_view text;
        int code;
        bool on;
        std::optional<Keys> registered;
    };
    const Case cases[] = {
        {u"cTl sHFT X", 88, true, Keys{88, true, false, true}},
        {u"Ctl Alt F9", 120, true, Keys{120, true, true, false}},
        {u"Ctl Alt F9", 120, false, std::nullopt},
        {u"None", 88, true, std::nullopt},
        {u"  ", 88, true, std::nullopt},
        {u"", 88, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.text));
        form->chkHotkey->Value(c.on ? forms::CheckBox::kChecked : forms::CheckBox::kUnchecked);
        Assign(c.text, c.code);
        form->ApplyHotKeySettings();
        EXPECT_EQ(Registered(), c.registered);
    }
}

}  // namespace
}  // namespace vl::app::testing
