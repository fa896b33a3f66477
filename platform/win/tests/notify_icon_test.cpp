// The notification area: icons added, changed and deleted, cut texts, balloons, the mouse
// notifications of clicks, and no icon left once its window is gone.
#include <gtest/gtest.h>

#include "platform/win/notify_icon.h"
#include "platform/win/tests/window_fixture.h"

namespace {

namespace w = vl::win;
using w::testing::Make;
using w::testing::WindowTest;

// Numbers from WM_USER up belong to the window's own class, so the filter in Notifications cannot
// take a system message for an icon's.
constexpr w::UINT kTrayMessage = w::WM_USER + 123;

// Notifications empties the queue and keeps what the icon posted, so each call tells what happened
// since the one before it. Messages for other windows or with other numbers are dropped on the
// way.
class NotifyIcons : public WindowTest {
protected:
    // The notifications posted to `window`, as lParam values, in order.
    std::vector<w::UINT> Notifications(w::HWND window) {
        std::vector<w::UINT> events;
        w::MSG msg;
        // The true takes each message off the queue; without it the loop would meet the same
        // message for ever.
        while (w::PeekMessage(msg, true))
            if (msg.hwnd == window && msg.message == kTrayMessage) {
                // This holds because the icons that post kTrayMessage in these tests are added
                // with id 1.
                EXPECT_EQ(msg.wParam, 1u) << "the icon's identifier";
                events.push_back(w::UINT(msg.lParam));
            }
        return events;
    }
};

// One NotifyIconData serves the icon's whole life: the verb decides what is done, and the flags
// which fields count, so fields left over from an earlier call do no harm.
TEST_F(NotifyIcons, AddBalloonClickAndRemove) {
    const w::HWND window = Make({.title = u"tray owner"});
    // The tip is 200 characters long on purpose: the icon is to keep just kNotifyTipChars of them.
    w::NotifyIconData data{.hwnd = window,
                           .id = 1,
                           .flags = w::NIF_MESSAGE | w::NIF_ICON | w::NIF_TIP,
                           .callbackMessage = kTrayMessage,
                           .icon = w::LoadCursor(w::IDC_ARROW),
                           .tip = std::u16string(200, u't')};
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_ADD, data));
    EXPECT_FALSE(w::Shell_NotifyIcon(w::NIM_ADD, data)) << "it is there already";
    auto icons = w::model::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip.size(), w::kNotifyTipChars);
    EXPECT_NE(icons[0].image, nullptr);

    // With NIF_INFO alone the change touches only the balloon. The callback message given with
    // NIM_ADD stays in force, as the NIN_BALLOONSHOW read below shows.
    data.flags = w::NIF_INFO;
    data.info = std::u16string(300, u'i');
    data.infoTitle = u"Vocaline 6";
    data.timeoutMs = 5000;
    data.infoFlags = w::NIIF_INFO;
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_MODIFY, data));
    icons = w::model::NotifyIcons();
    ASSERT_TRUE(icons[0].balloon);
    EXPECT_EQ(icons[0].balloon->text.size(), w::kNotifyInfoChars);
    EXPECT_EQ(icons[0].balloon->title, u"Vocaline 6");
    EXPECT_EQ(icons[0].balloon->timeoutMs, 5000u);
    // Reading here also empties the queue, so the comparison after the click sees the click alone.
    EXPECT_EQ(Notifications(window), std::vector<w::UINT>{w::NIN_BALLOONSHOW});
    EXPECT_TRUE(w::model::ClickBalloon(window, 1));
    EXPECT_FALSE(w::model::ClickBalloon(window, 1)) << "it went with the click";
    EXPECT_EQ(Notifications(window), std::vector<w::UINT>{w::NIN_BALLOONUSERCLICK});

    struct Case {
        const char* why;
        w::UINT version;
        w::model::IconClick click;
        std::vector<w::UINT> events;
    };
    // The second press of a double click comes as a DBLCLK in place of another DOWN. Version 3
    // adds one event after the first release, NIN_SELECT for the left button or WM_CONTEXTMENU for
    // the right, and the second release of the right double click adds no other.
    const Case cases[] = {
        {"left click", 0, w::model::IconClick::Left, {w::WM_LBUTTONDOWN, w::WM_LBUTTONUP}},
        {"double click",
         0,
         w::model::IconClick::LeftDouble,
         {w::WM_LBUTTONDOWN, w::WM_LBUTTONUP, w::WM_LBUTTONDBLCLK, w::WM_LBUTTONUP}},
        {"right click", 0, w::model::IconClick::Right, {w::WM_RBUTTONDOWN, w::WM_RBUTTONUP}},
        {"left click, version 3",
         w::NOTIFYICON_VERSION,
         w::model::IconClick::Left,
         {w::WM_LBUTTONDOWN, w::WM_LBUTTONUP, w::NIN_SELECT}},
        {"right double click, version 3",
         w::NOTIFYICON_VERSION,
         w::model::IconClick::RightDouble,
         {w::WM_RBUTTONDOWN, w::WM_RBUTTONUP, w::WM_CONTEXTMENU, w::WM_RBUTTONDBLCLK,
          w::WM_RBUTTONUP}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        data.version = c.version;
        // The version is set anew for each row, so no row depends on the one before it.
        ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_SETVERSION, data));
        ASSERT_TRUE(w::model::ClickNotifyIcon(window, 1, c.click));
        EXPECT_EQ(Notifications(window), c.events);
    }

    // Once deleted, the icon is unknown to every call that names it: a second delete, a change and
    // a click all fail.
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_DELETE, data));
    EXPECT_TRUE(w::model::NotifyIcons().empty());
    EXPECT_FALSE(w::Shell_NotifyIcon(w::NIM_DELETE, data));
    EXPECT_FALSE(w::Shell_NotifyIcon(w::NIM_MODIFY, data));
    EXPECT_FALSE(w::model::ClickNotifyIcon(window, 1, w::model::IconClick::Left));
}

// A click sent from the owner's thread reaches the window's procedure before the call returns,
// in the order a posted one would, and leaves nothing in the queue.
TEST_F(NotifyIcons, ASentClickIsHandledBeforeTheCallReturns) {
    std::vector<w::UINT> handled;
    w::RegisterClass({u"TrayOwner", [&handled](w::HWND h, w::UINT m, w::WPARAM wp, w::LPARAM lp) {
                          if (m == kTrayMessage) handled.push_back(w::UINT(lp));
                          return w::DefWindowProc(h, m, wp, lp);
                      }});
    const w::HWND window = Make({.title = u"tray owner", .className = u"TrayOwner"});
    w::NotifyIconData data{.hwnd = window,
                           .id = 1,
                           .flags = w::NIF_MESSAGE | w::NIF_ICON,
                           .callbackMessage = kTrayMessage,
                           .icon = w::LoadCursor(w::IDC_ARROW)};
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_ADD, data));
    // Version 3 makes the right click three events long, so the order checked below includes the
    // added WM_CONTEXTMENU.
    data.version = w::NOTIFYICON_VERSION;
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_SETVERSION, data));
    ASSERT_TRUE(w::model::ClickNotifyIcon(window, 1, w::model::IconClick::Right,
                                          w::model::IconDelivery::Send));
    // No message is fetched between the click and this check, so only a direct call of the
    // procedure can have filled the list.
    EXPECT_EQ(handled,
              (std::vector<w::UINT>{w::WM_RBUTTONDOWN, w::WM_RBUTTONUP, w::WM_CONTEXTMENU}));
    EXPECT_TRUE(Notifications(window).empty()) << "nothing posted besides";
}

TEST_F(NotifyIcons, AnEmptyBalloonTakesItAwayAndATimeOutIsTold) {
    const w::HWND window = Make({.title = u"balloons"});
    // The flags ask for a balloon along with the new icon, which gives the first NIN_BALLOONSHOW
    // of the list below.
    w::NotifyIconData data{.hwnd = window,
                           .id = 1,
                           .flags = w::NIF_MESSAGE | w::NIF_INFO,
                           .callbackMessage = kTrayMessage,
                           .info = u"There is no connection to the internet."};
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_ADD, data));
    data.flags = w::NIF_INFO;
    // NIF_INFO with an empty text takes the balloon down, told as NIN_BALLOONHIDE; the icon itself
    // stays.
    data.info.clear();
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_MODIFY, data));
    data.info = u"again";
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_MODIFY, data));
    EXPECT_TRUE(w::model::TimeOutBalloon(window, 1));
    // The queue is read once, at the end, so the four events also prove their order: shown with
    // the add, hidden by the empty text, shown again, timed out.
    EXPECT_EQ(Notifications(window),
              (std::vector<w::UINT>{w::NIN_BALLOONSHOW, w::NIN_BALLOONHIDE, w::NIN_BALLOONSHOW,
                                    w::NIN_BALLOONTIMEOUT}));
    EXPECT_FALSE(w::model::NotifyIcons()[0].balloon);
}

TEST_F(NotifyIcons, NoIconIsLeftOnceItsWindowIsDestroyed) {
    const w::HWND window = Make({.title = u"going"});
    const w::HWND staying = Make({.title = u"staying"});
    // An icon is known by its window and id together: id 1 is used for both windows here, and both
    // adds succeed.
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_ADD, {.hwnd = window, .id = 1}));
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_ADD, {.hwnd = window, .id = 2}));
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_ADD, {.hwnd = staying, .id = 1}));
    ASSERT_TRUE(w::Shell_NotifyIcon(w::NIM_SETFOCUS, {.hwnd = staying, .id = 1}));
    // Both icons of this window go with it, though NIM_DELETE is never called for them.
    w::DestroyWindow(window);
    const auto icons = w::model::NotifyIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hwnd, staying);
    EXPECT_TRUE(icons[0].focused);
    EXPECT_FALSE(w::Shell_NotifyIcon(w::NIM_ADD, {.hwnd = window, .id = 1})) << "not a window";
    // The window of this icon still stands, so the icon has to be taken away by hand.
    w::Shell_NotifyIcon(w::NIM_DELETE, {.hwnd = staying, .id = 1});
}

}  // namespace
