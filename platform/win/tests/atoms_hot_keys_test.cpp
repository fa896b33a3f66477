// Global atoms (reference counts, integer atoms, the reuse of numbers) and hot keys (one holder
// per combination on the whole desktop, WM_HOTKEY to the window or thread, released with the
// window).
#include <gtest/gtest.h>

#include "platform/win/atoms.h"
#include "platform/win/hot_keys.h"
#include "platform/win/last_error.h"
#include "platform/win/tests/window_fixture.h"

namespace {

namespace w = vl::win;
using w::testing::Make;
using w::testing::PumpingThread;
using w::testing::WindowTest;

// References are counted per name whatever its case: the two adds below give one atom with a count
// of two, so it takes two deletes before the name is gone.
TEST(Atoms, NamesAreCountedAndFoundWithoutRegardToCase) {
    const w::ATOM atom = w::GlobalAddAtom(u"CONTROL+ALT+120");
    ASSERT_GE(atom, w::kFirstStringAtom);
    EXPECT_EQ(w::GlobalAddAtom(u"control+alt+120"), atom);
    EXPECT_EQ(w::GlobalFindAtom(u"Control+Alt+120"), atom);
    EXPECT_EQ(w::GlobalGetAtomName(atom), u"CONTROL+ALT+120") << "the name as first added";
    // Zero means the delete succeeded, not that the name is gone, so each delete is followed by a
    // find. A failed delete returns the atom itself, as the third one shows.
    EXPECT_EQ(w::GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(w::GlobalFindAtom(u"CONTROL+ALT+120"), atom) << "one reference is left";
    EXPECT_EQ(w::GlobalDeleteAtom(atom), 0);
    EXPECT_EQ(w::GlobalFindAtom(u"CONTROL+ALT+120"), 0);
    EXPECT_EQ(w::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(w::GlobalDeleteAtom(atom), atom) << "no longer an atom";
    EXPECT_EQ(w::GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(w::GlobalGetAtomName(atom), std::nullopt);
}

TEST(Atoms, IntegerAtomsAndRefusedNames) {
    struct Case {
        std::u16string name;
        w::ATOM atom;
    };
    // Both limits are tried from either side: "#49151" is 0xBFFF, the last integer atom, and one
    // more is refused; 256 characters are one too many, while the 255 added after the loop are
    // taken.
    const Case cases[] = {
        {u"#123", 123}, {u"#49151", 0xBFFF},
        {u"#49152", 0},  // beyond the integer atoms
        {u"", 0},       {std::u16string(256, u'x'), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(w::GlobalAddAtom(c.name), c.atom) << vl::text::ToUtf8(c.name.substr(0, 8));
        if (!c.atom) {
            EXPECT_EQ(w::GetLastError(), ERROR_INVALID_PARAMETER);
        }
    }
    EXPECT_EQ(w::GlobalGetAtomName(123), u"#123");
    EXPECT_EQ(w::GlobalDeleteAtom(123), 0) << "integer atoms are never deleted";
    const w::ATOM longest = w::GlobalAddAtom(std::u16string(255, u'y'));
    EXPECT_NE(longest, 0);
    w::GlobalDeleteAtom(longest);
}

TEST(Atoms, ADeletedNumberComesBackOnlyAfterTheOthers) {
    // The first atom must be deleted before the second is added: while both lived, their numbers
    // would differ anyway and nothing would be shown about reuse.
    const w::ATOM first = w::GlobalAddAtom(u"reuse first");
    w::GlobalDeleteAtom(first);
    const w::ATOM second = w::GlobalAddAtom(u"reuse second");
    EXPECT_NE(second, first) << "the next number, not the freed one";
    w::GlobalDeleteAtom(second);
}

class HotKeys : public WindowTest {};

TEST_F(HotKeys, APressedCombinationIsPostedToItsWindowWithModifiersAndKey) {
    const w::HWND window = Make({.title = u"hot"});
    ASSERT_TRUE(w::RegisterHotKey(window, 0xC123, w::MOD_CONTROL | w::MOD_ALT, 120));
    EXPECT_TRUE(w::model::PressHotKey(w::MOD_CONTROL | w::MOD_ALT, 120));
    // This press must also post nothing. The last PeekMessage of this block checks that: after the
    // one WM_HOTKEY of the first press, the queue is empty.
    EXPECT_FALSE(w::model::PressHotKey(w::MOD_CONTROL, 120)) << "modifiers must match exactly";
    w::MSG msg;
    ASSERT_TRUE(w::PeekMessage(msg, true));
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.message, w::WM_HOTKEY);
    EXPECT_EQ(msg.wParam, 0xC123u);
    // The lParam packs both halves of the combination: with control 2 and alt 1 the low word is 3,
    // and the high word is the key, 120.
    EXPECT_EQ(w::LowWord(msg.lParam), int(w::MOD_CONTROL | w::MOD_ALT));
    EXPECT_EQ(w::HighWord(msg.lParam), 120);
    EXPECT_FALSE(w::PeekMessage(msg, true));

    EXPECT_TRUE(w::UnregisterHotKey(window, 0xC123));
    EXPECT_FALSE(w::UnregisterHotKey(window, 0xC123));
    EXPECT_EQ(w::GetLastError(), w::ERROR_HOTKEY_NOT_REGISTERED);
    EXPECT_FALSE(w::model::PressHotKey(w::MOD_CONTROL | w::MOD_ALT, 120));
}

TEST_F(HotKeys, ACombinationHasOneHolderOnTheWholeDesktop) {
    PumpingThread other([] {
        w::model::PlayProcess(0x00700001);  // another program
        return w::HWND(0);
    });
    bool held = false;
    // With window 0 the hot key belongs to the thread that registers it, so the call has to run on
    // the other thread, and so do the PeekMessage and UnregisterHotKey further down.
    w::InvokeOnThread(other.id(), [&] { held = w::RegisterHotKey(0, 1, w::MOD_WIN, 'A'); });
    ASSERT_TRUE(held);
    const w::HWND window = Make({.title = u"late"});
    EXPECT_FALSE(w::RegisterHotKey(window, 2, w::MOD_WIN, 'A'));
    EXPECT_EQ(w::GetLastError(), w::ERROR_HOTKEY_ALREADY_REGISTERED);
    EXPECT_FALSE(w::RegisterHotKey(window, 2, w::MOD_WIN | w::MOD_NOREPEAT, 'A'))
        << "the no-repeat flag is not part of the combination";

    // The thread's hot key reaches its queue (pressed and looked for in one go on that thread,
    // so that its own loop does not take the message first).
    std::atomic<bool> got{false};
    w::InvokeOnThread(other.id(), [&] {
        EXPECT_TRUE(w::model::PressHotKey(w::MOD_WIN, 'A'));
        w::MSG msg;
        // The loop empties the queue and drops whatever else is in it; a window of 0 and the id 1
        // tell the thread's own hot key from any other.
        while (w::PeekMessage(msg, true))
            if (msg.message == w::WM_HOTKEY && msg.hwnd == 0 && msg.wParam == 1) got = true;
        w::UnregisterHotKey(0, 1);
    });
    EXPECT_TRUE(got);
    // The same call failed while the other thread held the combination. This hold is the one that
    // destroying the window must release below.
    EXPECT_TRUE(w::RegisterHotKey(window, 2, w::MOD_WIN, 'A'));

    // Errors of the arguments.
    EXPECT_FALSE(w::RegisterHotKey(0x7FFFFFF0, 3, 0, 'B'));
    EXPECT_EQ(w::GetLastError(), w::ERROR_INVALID_WINDOW_HANDLE);
    // Each refused call here has a single bad argument, so the error can only come from that one:
    // an unknown modifier bit, then a key one past 0xFF.
    EXPECT_FALSE(w::RegisterHotKey(window, 3, 0x100, 'B'));
    EXPECT_EQ(w::GetLastError(), w::ERROR_INVALID_FLAGS);
    EXPECT_FALSE(w::RegisterHotKey(window, 3, 0, 0x100));
    EXPECT_EQ(w::GetLastError(), ERROR_INVALID_PARAMETER);
    // It starts as true so that the check fails if the call never ran.
    bool otherThread = true;
    w::InvokeOnThread(other.id(), [&] { otherThread = w::RegisterHotKey(window, 4, 0, 'C'); });
    EXPECT_FALSE(otherThread);

    // A destroyed window lets its hot keys go.
    w::DestroyWindow(window);
    EXPECT_FALSE(w::model::PressHotKey(w::MOD_WIN, 'A'));
    EXPECT_TRUE(w::RegisterHotKey(0, 5, w::MOD_WIN, 'A'));
    // No window's end would release a hot key held by the thread, so it is given back by hand.
    w::UnregisterHotKey(0, 5);
}

}  // namespace
