// The mouse of the model desktop through the hooks: a swallowed wheel reaches no window, other
// events pass, a swallowed move leaves the pointer, a thread's mouse hook keeps messages away.
#include <gtest/gtest.h>

#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program_windows.h"
#include "platform/win/hooks.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_input.h"

namespace {

namespace w = vl::win;
namespace d = vl::desktop;
namespace dm = vl::desktop::model;

// The mouse messages a program's window received.
std::vector<w::UINT> MouseMessages(dm::Program& program, w::HWND hwnd) {
    program.Run([] { w::DoEvents(); });
    std::vector<w::UINT> messages;
    for (const auto& m : program.Received(hwnd))
        if (m.message >= w::WM_MOUSEMOVE && m.message <= w::WM_MOUSEWHEEL)
            messages.push_back(m.message);
    return messages;
}

TEST(Mouse, AWheelSwallowedByALowLevelHookReachesNoWindowAndOtherEventsPass) {
    dm::Program browser(u"iexplore.exe");
    const auto ie = dm::BuildInternetExplorer(browser, u"Page", {0, 0, 800, 600});
    w::model::ActivateWindow(ie.frame);
    dm::MovePointer({5, 5});  // over the frame, so that the next move is news to the document
    dm::MovePointer({400, 300});
    ASSERT_EQ(MouseMessages(browser, ie.document), std::vector<w::UINT>{w::WM_MOUSEMOVE});

    bool editorOpen = true;  // the pronunciation editor swallows the wheel while it is open
    int seen = 0;
    const w::HHOOK hook = w::SetWindowsHookEx(
        w::WH_MOUSE_LL,
        [&](int code, w::WPARAM message, w::LPARAM info) -> w::LRESULT {
            ++seen;
            if (code == w::HC_ACTION && message == w::WM_MOUSEWHEEL && editorOpen) return 1;
            return w::CallNextHookEx(0, code, message, info);
        },
        0);
    ASSERT_NE(hook, 0u);
    dm::TurnWheel(-w::WHEEL_DELTA);
    dm::Click();
    EXPECT_EQ(MouseMessages(browser, ie.document),
              (std::vector<w::UINT>{w::WM_MOUSEMOVE, w::WM_LBUTTONDOWN, w::WM_LBUTTONUP}));
    EXPECT_EQ(seen, 3);

    editorOpen = false;
    dm::TurnWheel(-w::WHEEL_DELTA);
    browser.Run([] { w::DoEvents(); });
    const auto received = browser.Received(ie.document);
    ASSERT_EQ(received.back().message, w::WM_MOUSEWHEEL);
    EXPECT_EQ(w::HighWord(w::LPARAM(received.back().wParam)), -w::WHEEL_DELTA);
    EXPECT_EQ(w::LowWord(received.back().lParam), 400) << "the wheel's point is on the screen";
    w::UnhookWindowsHookEx(hook);
}

TEST(Mouse, ASwallowedMoveLeavesThePointerAndAThreadsHookKeepsMessagesAway) {
    dm::Program viewer(u"AcroRd32.exe");
    const auto pdf = dm::BuildPdfViewer(viewer, u"Guide.pdf", {0, 0, 800, 600});
    dm::MovePointer({100, 100});
    const w::HHOOK still = w::SetWindowsHookEx(
        w::WH_MOUSE_LL,
        [](int, w::WPARAM message, w::LPARAM) { return message == w::WM_MOUSEMOVE; }, 0);
    dm::MovePointer({200, 200});
    EXPECT_EQ(d::GetCursorPos(), (w::POINT{100, 100}));
    w::UnhookWindowsHookEx(still);

    w::HHOOK discard = 0;
    std::vector<w::HWND> hooked;
    viewer.Run([&] {
        discard = w::SetWindowsHookEx(
            w::WH_MOUSE,
            [&](int, w::WPARAM message, w::LPARAM info) -> w::LRESULT {
                hooked.push_back(reinterpret_cast<const w::MOUSEHOOKSTRUCT*>(info)->hwnd);
                return message == w::WM_RBUTTONDOWN;
            },
            w::CurrentThreadId());
    });
    dm::Click(d::MouseButton::Right);
    EXPECT_EQ(MouseMessages(viewer, pdf.view),
              (std::vector<w::UINT>{w::WM_MOUSEMOVE, w::WM_RBUTTONUP}));
    EXPECT_EQ(hooked, (std::vector<w::HWND>{pdf.view, pdf.view}));
    viewer.Run([&] { w::UnhookWindowsHookEx(discard); });
}

}  // namespace
