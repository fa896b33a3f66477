// WinEvents from other programs of the model desktop: their focus moves reach an out-of-context
// hook with the window, object and child ids, on the hooking thread.
#include <gtest/gtest.h>

#include "platform/desktop/program_windows.h"
#include "platform/win/message_queue.h"
#include "platform/win/win_events.h"
#include "platform/win/window_input.h"

namespace {

namespace w = vl::win;
namespace dm = vl::desktop::model;

struct FocusEvent {
    w::HWND hwnd;
    std::int32_t object, child;
    w::ThreadId thread;
    friend bool operator==(const FocusEvent&, const FocusEvent&) = default;
};

TEST(FocusEvents, AFocusMoveInAnotherProgramReachesTheHookWithItsIds) {
    dm::Program firefox(u"firefox.exe");
    const auto ff = dm::BuildFirefox(firefox, u"Page", {0, 0, 800, 600});
    std::vector<FocusEvent> events;
    const auto hook = w::SetWinEventHook(
        w::EVENT_OBJECT_FOCUS, w::EVENT_OBJECT_FOCUS,
        [&](w::HWINEVENTHOOK, std::uint32_t, w::HWND h, std::int32_t o, std::int32_t c,
            w::ThreadId t, std::uint32_t) {
            events.push_back({h, o, c, t});
        },
        0, 0, w::WINEVENT_OUTOFCONTEXT | w::WINEVENT_SKIPOWNPROCESS);
    ASSERT_NE(hook, 0u);

    firefox.Run([&] {
        w::SetFocus(ff.frame);
        w::SetFocus(ff.content);
        // The page moves its own focus to a link inside the document.
        w::NotifyWinEvent(w::EVENT_OBJECT_FOCUS, ff.content, w::OBJID_CLIENT, 12);
    });
    w::DoEvents();
    const std::vector<FocusEvent> expected{
        {ff.frame, w::OBJID_CLIENT, w::CHILDID_SELF, firefox.threadId()},
        {ff.content, w::OBJID_CLIENT, w::CHILDID_SELF, firefox.threadId()},
        {ff.content, w::OBJID_CLIENT, 12, firefox.threadId()},
    };
    EXPECT_EQ(events, expected);

    // This process's own focus moves are skipped.
    w::RegisterClass({u"OwnFocus", nullptr});
    w::ScopedWindow own(w::CreateWindow({.className = u"OwnFocus", .style = w::WS_VISIBLE}));
    w::SetFocus(own);
    w::DoEvents();
    EXPECT_EQ(events.size(), 3u);
    w::UnhookWinEvent(hook);
}

}  // namespace
