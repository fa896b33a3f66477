// The mouse of the model desktop through the hooks: a swallowed wheel reaches no window, other
// events pass, a swallowed move leaves the pointer, a thread's mouse hook keeps messages away; the
// mouse capture draws every move and button to its window.
#include <gtest/gtest.h>

#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program_windows.h"
#include "platform/win/hooks.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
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

TEST(Mouse, AMoveWithAButtonHeldSaysSo) {
    dm::Program viewer(u"AcroRd32.exe");
    const auto pdf = dm::BuildPdfViewer(viewer, u"Guide.pdf", {0, 0, 800, 600});
    dm::MovePointer({101, 99});
    dm::PressButton(d::MouseButton::Left);
    dm::MovePointer({120, 110});
    dm::ReleaseButton(d::MouseButton::Left);
    dm::MovePointer({130, 110});
    viewer.Run([] { w::DoEvents(); });
    std::vector<w::WPARAM> moves;
    for (const auto& m : viewer.Received(pdf.view))
        if (m.message == w::WM_MOUSEMOVE) moves.push_back(m.wParam);
    EXPECT_EQ(moves, (std::vector<w::WPARAM>{0, d::MK_LBUTTON, 0}));
}

// While a window holds the capture, moves and buttons go to it wherever the pointer is, in its own
// client coordinates, and the window under the pointer hears nothing; once it is released they go
// where the pointer is again.
TEST(Mouse, TheWindowHoldingTheCaptureGetsTheMouseWhereverThePointerIs) {
    dm::Program viewer(u"AcroRd32.exe");
    const auto pdf = dm::BuildPdfViewer(viewer, u"Guide.pdf", {0, 0, 800, 600});
    dm::Program notes(u"notes.exe");
    const w::HWND frame = notes.CreateWindow(
        {.className = u"Frame", .style = w::WS_VISIBLE, .rect = {900, 100, 1100, 300}});
    dm::MovePointer({100, 100});
    viewer.Run([&] { w::SetCapture(pdf.view); });
    const w::POINT origin = w::ClientToScreen(pdf.view, {0, 0});
    dm::MovePointer({1000, 200});
    dm::PressButton(d::MouseButton::Left);
    dm::ReleaseButton(d::MouseButton::Left);
    EXPECT_EQ(MouseMessages(notes, frame), std::vector<w::UINT>{});
    viewer.Run([] { w::DoEvents(); });
    const auto received = viewer.Received(pdf.view);
    ASSERT_GE(received.size(), 3u);
    std::vector<std::pair<w::UINT, w::POINT>> last;
    for (auto m = received.end() - 3; m != received.end(); ++m)
        last.emplace_back(m->message, w::POINT{w::LowWord(m->lParam), w::HighWord(m->lParam)});
    const w::POINT there{1000 - origin.x, 200 - origin.y};
    EXPECT_EQ(last,
              (std::vector<std::pair<w::UINT, w::POINT>>{
                  {w::WM_MOUSEMOVE, there}, {w::WM_LBUTTONDOWN, there}, {w::WM_LBUTTONUP, there}}));

    viewer.Run([] { w::ReleaseCapture(); });
    dm::Click();
    EXPECT_EQ(MouseMessages(notes, frame),
              (std::vector<w::UINT>{w::WM_LBUTTONDOWN, w::WM_LBUTTONUP}));
}

}  // namespace
