// The hot-key control: atom names, registration against other programs' hot keys, key presses
// through the keyboard model, the switch, subclassing and the main form's saved control.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ProgramForm.h"
#include "app/shell/VBHotKey.h"
#include "app/shell/clsHotkey.h"
#include "app/shell/modHotkey.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/base/text.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/program.h"
#include "platform/vb/trap.h"
#include "platform/win/hot_keys.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::app::testing {
namespace {

using com::Variant;
using desktop::VK_CONTROL;
using desktop::VK_MENU;

// The virtual-key code of F9 is 0x78, or 120; kF9 + 1 in the tests below is therefore F10.
constexpr win::UINT kF9 = 120;
constexpr win::UINT kCtrlAlt = win::MOD_CONTROL | win::MOD_ALT;

// Modifier names come in the fixed order WIN, SHIFT, CONTROL, ALT, joined by "+", and the key
// follows as at least three digits: 7 becomes 007 and 65 becomes 065, while 1000 keeps its four.
// With no modifier the name is the bare number.
TEST(clsHotkey, AtomNamesSpellTheCombinationAndReadBack) {
    struct Case {
        std::int32_t modifier, key;
        std::u16string name;
    };
    const Case cases[] = {
        {clsHotkey::kControl | clsHotkey::kAlt, 120, u"CONTROL+ALT+120"},
        {clsHotkey::kWin | clsHotkey::kShift, 65, u"WIN+SHIFT+065"},
        {0, 0, u"000"},
        {0, 1000, u"1000"},
        {15, 7, u"WIN+SHIFT+CONTROL+ALT+007"},
    };
    for (const Case& c : cases) {
        clsHotkey key;
        key.Modifier(c.modifier);
        key.VKey(c.key);
        EXPECT_EQ(key.UniqueAtomName(), c.name);
        clsHotkey read;
        const win::ATOM atom = win::GlobalAddAtom(c.name);
        read.ReadFromAtom(atom);
        win::GlobalDeleteAtom(atom);
        EXPECT_TRUE(read.MatchedKey(key) || c.key >= 1000) << text::ToUtf8(c.name);
    }
}

// A form hosting the control with the saved properties the test gives.
class frmHotKeyHost : public ProgramForm {
public:
    frmHotKeyHost() : ProgramForm(u"frmHotKeyHost") {}
    forms::Ref<VBHotKey> HotKey{*this, u"HotKey"};
    forms::PropertyBag saved;
    int pressed = 0;
    std::vector<std::u16string> errors;  // their sources

protected:
    void Design() override {
        auto& control = Add<VBHotKey>(u"HotKey", {0, 0, 900, 900});
        control.SetProgram(program());
        control.SetSavedProperties(saved);
        control.HotkeyPressed = [this] { ++pressed; };
        control.ErrorOccured = [this](const std::u16string&, const std::u16string& source) {
            errors.push_back(source);
        };
    }
};

class HotKeys : public ProgramTest {
protected:
    HotKeys() { desktop::model::ResetKeyboard(); }
    ~HotKeys() override {
        if (host_->IsLoaded()) host_->Unload();
    }

    // Loads the host with Ctrl+Alt+F9 saved, and `enabled`.
    VBHotKey& Start(bool enabled = true) {
        host_->SetProgram(program);
        // The third argument is the default, and as in Visual Basic a value equal to it is not
        // stored. WinKey false differs from true and 120 differs from 65, so both are written;
        // Enabled is written just when it is false.
        host_->saved.WriteProperty(u"CtrlKey", Variant(true), Variant(false));
        host_->saved.WriteProperty(u"AltKey", Variant(true), Variant(false));
        host_->saved.WriteProperty(u"WinKey", Variant(false), Variant(true));
        host_->saved.WriteProperty(u"VKey", Variant(LONG(kF9)), Variant(LONG(65)));
        host_->saved.WriteProperty(u"Enabled", Variant(enabled), Variant(true));
        host_->Load();
        return *host_->HotKey;
    }
    // The user presses the key with Ctrl and Alt; the presses the control raised.
    int Press(win::UINT key) {
        const int before = host_->pressed;
        desktop::model::TypeKey(key, {VK_CONTROL, VK_MENU});
        // The hot key arrives as a posted message, so the count has not moved until the queue has
        // been pumped. Taking the difference lets a test press several times.
        win::DoEvents();
        return host_->pressed - before;
    }
    // Whether anyone holds the combination: the test's thread can take it for a moment.
    static bool Free(win::UINT modifiers, win::UINT key) {
        // True means that the registration succeeded and so nobody held the combination, this
        // program's control included. The null window ties the trial to the calling thread.
        if (!win::RegisterHotKey(0, 0x7F00, modifiers, key)) return false;
        // Without this the trial itself would keep the combination, and the control could not
        // register it afterwards.
        win::UnregisterHotKey(0, 0x7F00);
        return true;
    }

    std::shared_ptr<frmHotKeyHost> host_ = forms::New<frmHotKeyHost>();
};

TEST_F(HotKeys, APressOfTheCombinationRaisesHotkeyPressed) {
    VBHotKey& control = Start();
    EXPECT_NE(control.hKey(), 0);
    EXPECT_EQ(control.UniqueKey(), modHotkey::KeyOf(control.UserControl::hWnd()));
    EXPECT_EQ(Press(kF9), 1);
    EXPECT_EQ(Press(kF9 + 1), 0);

    const auto atom = control.hAtom();
    control.AltKey(true);  // the value it has
    EXPECT_EQ(control.hAtom(), atom) << "nothing registered again";
    EXPECT_TRUE(control.ChangedProperties().empty());

    control.VKey(kF9 + 1);
    EXPECT_NE(control.hAtom(), atom);
    EXPECT_EQ(Press(kF9), 0);
    EXPECT_EQ(Press(kF9 + 1), 1);
    EXPECT_TRUE(Free(kCtrlAlt, kF9)) << "the old combination is given up";
}

TEST_F(HotKeys, ACombinationAnotherProgramHoldsNeverFires) {
    desktop::model::Program other(u"other.exe");
    const win::HWND window = other.CreateWindow({.className = u"Other", .rect = {0, 0, 9, 9}});
    // The other program must register before Start, since the system gives a combination to the
    // first one that asks. An ASSERT in this lambda leaves the lambda, not the test.
    other.Run([&] { ASSERT_TRUE(win::RegisterHotKey(window, 1, kCtrlAlt, kF9)); });

    VBHotKey& control = Start();
    EXPECT_EQ(control.hKey(), 0);
    EXPECT_TRUE(host_->errors.empty()) << "the start raises nothing";
    // Enabled was saved as true, yet setting it again tries the registration once more while there
    // is none. Unlike the start, this attempt reports its failure through ErrorOccured.
    control.Enabled(true);
    EXPECT_EQ(control.hKey(), 0);
    EXPECT_EQ(host_->errors, std::vector<std::u16string>{u"ApiHotkey:Register"});
    EXPECT_EQ(Press(kF9), 0);
    // The press goes to the other program, which has to pump its own messages before Received can
    // show it.
    other.Run([] { win::DoEvents(); });
    const auto received = other.Received(window);
    EXPECT_NE(
        std::ranges::find_if(received, [](const auto& m) { return m.message == win::WM_HOTKEY; }),
        received.end());
}

TEST_F(HotKeys, SwitchedOffNothingIsLiveWhateverTheKeys) {
    VBHotKey& control = Start(/*enabled=*/false);
    EXPECT_EQ(control.hKey(), 0);
    EXPECT_TRUE(Free(kCtrlAlt, kF9)) << "a saved shortcut that is off is not registered";
    control.VKey(kF9 + 1);
    EXPECT_EQ(control.hKey(), 0);
    EXPECT_TRUE(Free(kCtrlAlt, kF9 + 1));
    EXPECT_EQ(Press(kF9 + 1), 0);

    control.Enabled(true);
    EXPECT_EQ(Press(kF9 + 1), 1) << "switched on: the key set meanwhile";
    // Switching on does not count up: one Enabled(false) undoes two Enabled(true).
    control.Enabled(true);
    control.Enabled(false);
    EXPECT_EQ(control.hKey(), 0);
    EXPECT_EQ(Press(kF9 + 1), 0) << "on twice, then off: off";
    EXPECT_TRUE(Free(kCtrlAlt, kF9 + 1));
}

TEST_F(HotKeys, OnlyItsOwnCombinationRaisesAndEveryHotKeyMessagePassesOn) {
    VBHotKey& control = Start();
    const win::HWND window = control.UserControl::hWnd();
    const auto hotKey = [&](win::UINT modifiers, win::UINT key) {
        const int before = host_->pressed;
        // A hot-key message carries the modifiers in the low word and the key in the high word:
        // Ctrl+Alt is 3 and F9 is 0x78, giving 0x780003. Sending it directly tries combinations
        // that the keyboard would not produce from this registration.
        win::SendMessage(window, win::WM_HOTKEY, 0, win::LPARAM(modifiers | (key << 16)));
        return host_->pressed - before;
    };
    EXPECT_EQ(hotKey(kCtrlAlt, kF9), 1);
    EXPECT_EQ(hotKey(kCtrlAlt, kF9 + 1), 0);
    EXPECT_EQ(hotKey(win::MOD_CONTROL, kF9), 0);
    EXPECT_EQ(hotKey(kCtrlAlt | win::MOD_NOREPEAT, kF9), 1) << "other flags are not compared";

    // A window with a procedure of its own, subclassed twice: one record, messages go on.
    win::RegisterClass({.name = u"VlHotKeyTarget"});
    const win::HWND target =
        win::CreateWindow({.className = u"VlHotKeyTarget", .rect = {0, 0, 9, 9}});
    std::vector<win::UINT> seen;
    const win::WndProc original =
        win::MakeWndProc([&](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
            seen.push_back(m);
            return win::DefWindowProc(h, m, w, l);
        });
    // Set after the creation, so that seen holds none of the creation messages, and before the
    // subclassing, so that this is the procedure the hook passes messages on to and later
    // restores.
    win::SetWindowProc(target, original);
    modHotkey::SubclassWindow(program, target);
    // If the second call stored the window's current procedure, that would be the hook itself and
    // a message would go round without end; the record of the first call has to stand.
    modHotkey::SubclassWindow(program, target);
    const auto& records = program.state.modHotkey.gcolSubclassed;
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 2u) << "the control's window and this one, once";
    win::SendMessage(target, win::WM_HOTKEY, 0, win::LPARAM(kCtrlAlt | (kF9 << 16)));
    EXPECT_EQ(seen, std::vector<win::UINT>{win::WM_HOTKEY});
    // The two are the messages sent above with plain Ctrl+Alt and with MOD_NOREPEAT added.
    EXPECT_EQ(host_->pressed, 2) << "the control is bound to its own window only";

    modHotkey::UnsubclassWindow(program, target);
    EXPECT_EQ(win::GetWindowProc(target), original);
    EXPECT_EQ(records->size(), 1u);
    win::DestroyWindow(target);
}

TEST_F(HotKeys, StopHotkeyEndsEverythingOnce) {
    VBHotKey& control = Start();
    const win::HWND window = control.UserControl::hWnd();
    const win::WndProc subclassed = win::GetWindowProc(window);
    control.StopHotkey();
    EXPECT_NE(win::GetWindowProc(window), subclassed) << "the window's own procedure is back";
    // With the last record gone the collections themselves are released, not left empty.
    EXPECT_FALSE(program.state.modHotkey.gcolSubclassed);
    EXPECT_FALSE(program.state.modHotkey.gcolHotKeys);
    EXPECT_TRUE(control.UniqueKey().empty());
    EXPECT_TRUE(Free(kCtrlAlt, kF9));
    control.StopHotkey();
    // After the stop there is no registration object left for the property to work on, which is
    // Visual Basic's error 91.
    EXPECT_EQ(vb::ErrorNumberOf([&] { control.Enabled(true); }), vb::kObjectVariableNotSet)
        << "a let without a registration reaches the caller";
    EXPECT_TRUE(host_->Unload()) << "its end stops it again, doing nothing";
}

TEST_F(ProgramTest, TheMainFormsHotKeyIsSavedWithoutAKeyAndSwitchedOff) {
    auto form = forms::New<frmMainAct>();
    form->SetProgram(program);
    form->Load();
    VBHotKey& control = *form->HotKey;
    EXPECT_EQ(control.VKey(), 0);
    EXPECT_FALSE(control.WinKey());
    EXPECT_FALSE(control.Enabled());
    EXPECT_EQ(control.hKey(), 0);
    EXPECT_EQ(control.Width(), VBHotKey::kSizeTwips);
    // The names are those of the properties that differ from their defaults: VKey 0 against 65,
    // WinKey and Enabled false against true. CtrlKey and AltKey are at their default, false, and
    // so are left out.
    EXPECT_EQ(control.SaveProperties().Names(),
              (std::vector<std::u16string>{u"VKey", u"WinKey", u"Enabled"}));
    form->Unload();
}

}  // namespace
}  // namespace vl::app::testing
