// The system's move loop of a caption drag: the window follows the pointer by exactly its distance
// from the press (lParam 0, as programs send it), whatever the window's place was when each move
// was posted, and holds the mouse capture until the button comes up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win/hooks.h"
#include "platform/win/tests/window_fixture.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace {

using namespace vl::win;
using vl::win::testing::Make;
using vl::win::testing::WindowTest;

constexpr WPARAM kLeftHeld = 0x0001;

class MoveLoop : public WindowTest {
protected:
    MoveLoop()
        : WindowTest(
              {WM_ENTERSIZEMOVE, WM_CAPTURECHANGED, WM_EXITSIZEMOVE, WM_MOUSEMOVE, WM_LBUTTONUP}) {}

    // A mouse message as the model desktop posts it: the point in the window's client area as it
    // is now, the screen point with it.
    static void PostMouse(HWND hwnd, UINT message, POINT screen, WPARAM buttons) {
        MSG m;
        m.hwnd = hwnd;
        m.message = message;
        m.wParam = buttons;
        const POINT client = ScreenToClient(hwnd, screen);
        m.lParam = MakeLParam(client.x, client.y);
        m.pt = screen;
        PostToThread(CurrentThreadId(), m);
    }
    // The press the window takes first, answered as a program answers a press on its body: with
    // a press on its caption, lParam 0. The loop runs until it ends.
    static void TakePressAsCaption(HWND hwnd) {
        MSG press;
        ASSERT_TRUE(PeekMessage(press, true));
        ASSERT_EQ(press.message, WM_LBUTTONDOWN);
        SendMessage(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    static POINT Corner(HWND hwnd) {
        const RECT r = GetWindowRect(hwnd);
        return {r.left, r.top};
    }
};

// Moves of a few pixels and moves far beyond the window, all posted before the loop starts (so
// every one but the first names a point of a window that has since moved): the window ends as far
// from where it was as the pointer is from the press, and the loop takes the moves itself.
TEST_F(MoveLoop, TheWindowGoesExactlyAsFarAsThePointerWhateverTheMoves) {
    const struct {
        const char* why;
        POINT step;
    } cases[] = {
        {"moves of under 4 px", {3, 1}},
        {"moves of 37 px, far off the window", {37, -37}},
        {"moves back, to the left and up", {-2, -3}},
    };
    const HWND bar =
        Make({.title = u"bar", .rect = {400, 300, 600, 340}, .style = WS_VISIBLE | WS_POPUP});
    const HWND other = Make({.title = u"other", .rect = {0, 0, 1000, 1000}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const POINT start = Corner(bar);
        const POINT from{start.x + 20, start.y + 10};
        PostMouse(bar, WM_LBUTTONDOWN, from, kLeftHeld);
        POINT at = from;
        for (int i = 0; i < 8; ++i) {
            at = {at.x + c.step.x, at.y + c.step.y};
            PostMouse(bar, WM_MOUSEMOVE, at, kLeftHeld);
        }
        PostMouse(bar, WM_LBUTTONUP, at, 0);
        log.Take();
        TakePressAsCaption(bar);
        EXPECT_EQ(Corner(bar), (POINT{start.x + 8 * c.step.x, start.y + 8 * c.step.y}));
        EXPECT_EQ(log.Take(), (std::vector<std::string>{"bar:entersizemove", "bar:capturechanged",
                                                        "bar:exitsizemove"}))
            << "the loop took the moves and the release itself";
        EXPECT_EQ(GetCapture(), 0u);
        EXPECT_EQ(GetWindowRect(bar).width(), 200) << "moved, not sized";
    }
    EXPECT_EQ(GetWindowRect(other), (RECT{0, 0, 1000, 1000}));
}

// While the loop runs, the window holds the capture and the thread's other work goes on; the loop
// ends without the button's release when a move comes without the button, when the capture is
// taken away, and on WM_QUIT, which it leaves for the thread's own loop.
TEST_F(MoveLoop, TheLoopHoldsTheCaptureAndEndsWhenTheDragCannotGoOn) {
    const HWND bar =
        Make({.title = u"bar", .rect = {400, 300, 600, 340}, .style = WS_VISIBLE | WS_POPUP});
    const HWND other = Make({.title = u"other", .rect = {0, 0, 100, 100}});
    const POINT from{420, 310};
    const struct {
        const char* why;
        std::function<void()> end;
        bool quit;
    } cases[] = {
        {"a move without the button",
         [&] {
             PostMouse(bar, WM_MOUSEMOVE, {from.x + 50, from.y + 5}, 0);
         },
         false},
        {"the capture taken by another window", [&] { SetCapture(other); }, false},
        {"the thread asked to end", [] { PostQuitMessage(7); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MoveWindow(bar, 400, 300, 200, 40);
        PostMouse(bar, WM_LBUTTONDOWN, from, kLeftHeld);
        PostMouse(bar, WM_MOUSEMOVE, {from.x + 5, from.y + 5}, kLeftHeld);
        HWND heldInside = 0;
        PostClosure(CurrentThreadId(), [&] {
            heldInside = GetCapture();
            c.end();
            PostMouse(bar, WM_MOUSEMOVE, {from.x + 90, from.y + 90}, kLeftHeld);
        });
        TakePressAsCaption(bar);
        EXPECT_EQ(heldInside, bar);
        EXPECT_EQ(Corner(bar), (POINT{405, 305})) << "only the move before the end was followed";
        std::vector<UINT> left;
        for (MSG m; PeekMessage(m, true);)
            left.push_back(m.message);
        const std::vector<UINT> after =
            c.quit ? std::vector<UINT>{WM_MOUSEMOVE, WM_QUIT} : std::vector<UINT>{WM_MOUSEMOVE};
        EXPECT_EQ(left, after) << "what came after the end is left for the thread";
        ReleaseCapture();
    }
}

}  // namespace
