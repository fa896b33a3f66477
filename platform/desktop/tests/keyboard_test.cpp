// The keyboard of the model desktop: key state with its toggle bit, keys to the focus of the
// foreground thread, and hot keys that take the press instead.
#include <gtest/gtest.h>

#include "platform/desktop/keyboard.h"
#include "platform/desktop/program_windows.h"
#include "platform/win/hot_keys.h"
#include "platform/win/last_error.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace {

namespace w = vl::win;
namespace d = vl::desktop;
namespace dm = vl::desktop::model;

// Key states and toggles outlast a test. Resetting them in the destructor, which runs after a
// failed assertion too, lets the next test start with keys up and toggles clear.
class Keyboard : public ::testing::Test {
protected:
    ~Keyboard() override { dm::ResetKeyboard(); }
};

TEST_F(Keyboard, KeyStateHasTheDownBitAndAToggleBitThatFlipsOnEachPress) {
    struct Step {
        const char* what;
        bool press;
        std::uint16_t control;  // GetKeyState(VK_CONTROL) afterwards
    };
    // The high bit 0x8000 says that the key is down and the low bit 0x0001 is the toggle. The
    // toggle flips only when a key that was up goes down, so the second press leaves 0x8001 and
    // the press after the release gives 0x8000.
    const Step steps[] = {
        {"pressed", true, 0x8001},
        {"pressed again while down: no change", true, 0x8001},
        {"released: the toggle stays", false, 0x0001},
        {"pressed again: the toggle flips back", true, 0x8000},
        {"released", false, 0x0000},
    };
    for (const auto& s : steps) {
        s.press ? dm::PressKey(d::VK_CONTROL) : dm::ReleaseKey(d::VK_CONTROL);
        // The state is compared as an unsigned value because the down bit is the sign bit: 0x8001
        // would otherwise be a negative number. The next check uses that sign, as callers do.
        EXPECT_EQ(std::uint16_t(d::GetKeyState(d::VK_CONTROL)), s.control) << s.what;
        EXPECT_EQ(d::GetKeyState(d::VK_CONTROL) < 0, s.press) << s.what;
    }
    dm::PressKey(d::VK_RCONTROL);
    EXPECT_LT(d::GetKeyState(d::VK_CONTROL), 0) << "either control key is control";
    EXPECT_LT(d::GetAsyncKeyState(d::VK_CONTROL), 0);
    // The right key counts for itself and for the general control code, but not for the left key.
    EXPECT_EQ(d::GetKeyState(d::VK_LCONTROL), 0);
    dm::ReleaseKey(d::VK_RCONTROL);
    // The right key has been pressed once, which is an odd number, yet the value is plain zero:
    // the asynchronous state shows no toggle here.
    EXPECT_EQ(d::GetAsyncKeyState(d::VK_RCONTROL), 0);
}

TEST_F(Keyboard, KeysGoToTheFocusOfTheForegroundWindowsThread) {
    dm::Program word(u"winword.exe");
    const auto window = dm::BuildWordProcessor(word, u"Report", {0, 0, 600, 400});
    // The frame is activated, but the keys are looked for at the document, which has the focus in
    // that thread.
    ASSERT_TRUE(w::model::ActivateWindow(window.frame));
    dm::TypeKey('S', {d::VK_CONTROL});
    dm::TypeKey(d::VK_F1, {d::VK_MENU});
    // The keys wait in the program's queue until its own thread pumps, so this must come before
    // its record is read.
    word.Run([] { w::DoEvents(); });
    std::vector<std::pair<w::UINT, w::WPARAM>> keys;
    // The range from WM_KEYDOWN to WM_SYSKEYUP also takes in the character messages, so the exact
    // list below shows that none arrived.
    for (const auto& m : word.Received(window.document))
        if (m.message >= d::WM_KEYDOWN && m.message <= d::WM_SYSKEYUP)
            keys.emplace_back(m.message, m.wParam);
    // Modifiers go down before the key and up after it. While Alt is held without Control the
    // messages are of the WM_SYSKEY kind, but the release of Alt itself comes as WM_KEYUP.
    const std::vector<std::pair<w::UINT, w::WPARAM>> expected{
        {d::WM_KEYDOWN, d::VK_CONTROL},
        {d::WM_KEYDOWN, 'S'},
        {d::WM_KEYUP, 'S'},
        {d::WM_KEYUP, d::VK_CONTROL},
        {d::WM_SYSKEYDOWN, d::VK_MENU},
        {d::WM_SYSKEYDOWN, d::VK_F1},
        {d::WM_SYSKEYUP, d::VK_F1},
        {d::WM_KEYUP, d::VK_MENU},
    };
    EXPECT_EQ(keys, expected);
}

TEST_F(Keyboard, AHotKeyReachesASubclassedWindowAndAHeldCombinationIsRefused) {
    w::RegisterClass({u"HotKeyControl", nullptr});
    w::ScopedWindow control(w::CreateWindow({.className = u"HotKeyControl"}));
    std::vector<w::LPARAM> hotKeys;
    int passedOn = 0;
    const w::WndProc previous =
        w::MakeWndProc([&](w::HWND h, w::UINT m, w::WPARAM wp, w::LPARAM l) {
            if (m == w::WM_HOTKEY) ++passedOn;
            return w::DefWindowProc(h, m, wp, l);
        });
    // This procedure has to be in place before the subclass is laid over it, since the subclass
    // hands on to whatever procedure it finds.
    w::SetWindowProc(control, previous);
    w::Subclass subclass(
        control, [&](w::HWND h, w::UINT m, w::WPARAM wp, w::LPARAM l, const w::WndProc& next) {
            if (m == w::WM_HOTKEY) hotKeys.push_back(l);
            return w::CallWindowProc(next, h, m, wp, l);
        });
    ASSERT_TRUE(w::RegisterHotKey(control, 0xC001, w::MOD_CONTROL | w::MOD_ALT, 120));

    dm::Program notepad(u"notepad.exe");
    const auto other = dm::BuildDialog(notepad, u"Untitled", u"", {0, 0, 300, 200});
    // Another program comes to the foreground first, so the hot key must reach its window without
    // that window having the focus.
    w::model::ActivateWindow(other.dialog);
    dm::TypeKey(120, {d::VK_CONTROL, d::VK_MENU});
    w::DoEvents();
    // The low word holds the modifiers and the high word the key. With the Windows values 2 for
    // Control and 1 for Alt this is 0x00780003.
    EXPECT_EQ(hotKeys, std::vector<w::LPARAM>{w::MakeLParam(w::MOD_CONTROL | w::MOD_ALT, 120)});
    EXPECT_EQ(passedOn, 1) << "the subclass passes it on to the previous procedure";
    notepad.Run([] { w::DoEvents(); });
    for (const auto& m : notepad.Received(other.ok))
        EXPECT_FALSE(m.message == d::WM_KEYDOWN && m.wParam == 120) << "the press went no further";

    // Another program holds Windows+A: registering it fails, and the press reaches that program.
    bool held = false;
    // The registration runs on the other program's thread, which owns the dialog box, because
    // Windows refuses a hot key for a window of another thread.
    notepad.Run([&] { held = w::RegisterHotKey(other.dialog, 7, w::MOD_WIN, 'A'); });
    ASSERT_TRUE(held);
    EXPECT_FALSE(w::RegisterHotKey(control, 0xC002, w::MOD_WIN, 'A'));
    EXPECT_EQ(w::GetLastError(), w::ERROR_HOTKEY_ALREADY_REGISTERED);
    dm::TypeKey('A', {d::VK_LWIN});
    notepad.Run([] { w::DoEvents(); });
    int theirs = 0;
    // The hot key's id travels in wParam, so only presses of the combination registered with id 7
    // are counted.
    for (const auto& m : notepad.Received(other.dialog))
        theirs += m.message == w::WM_HOTKEY && m.wParam == 7;
    EXPECT_EQ(theirs, 1);
    w::UnregisterHotKey(control, 0xC001);
}

}  // namespace
