// The control as its host drives it: the notification table, the tooltip and balloon fields cut
// to the record's sizes, show and balloon answering what the notification area did, the icon
// changed while shown, a damaged icon file, and one icon for every control of the process.
#include <gtest/gtest.h>

#include "aids/vl4tray/TrayNotifications.h"
#include "aids/vl4tray/tests/tray_fixture.h"
#include "platform/desktop/pointer.h"
#include "platform/win/message_queue.h"

namespace tray_test {
namespace {

using win::UINT;

TEST_F(TrayTest, NotificationsRaiseTheirEventsWithThePointersPlace) {
    const UINT ld = win::WM_LBUTTONDOWN, lu = win::WM_LBUTTONUP, l2 = win::WM_LBUTTONDBLCLK;
    const UINT rd = win::WM_RBUTTONDOWN, ru = win::WM_RBUTTONUP, r2 = win::WM_RBUTTONDBLCLK;
    const DISPID leftclick = DISPID_Vl4tray_leftclick, leftdb = DISPID_Vl4tray_leftdbclick;
    const DISPID rightclick = DISPID_Vl4tray_rightclick, rightdb = DISPID_Vl4tray_rightdblclick;
    const DISPID balloonClick = DISPID_Vl4tray_balloonClick;
    const DISPID balloonHide = DISPID_Vl4tray_balloonHide;
    struct Case {
        const char* what;
        std::vector<UINT> notifications;
        std::vector<DISPID> events;
    } cases[] = {
        {"left click", {ld, lu}, {leftclick}},
        {"left double click", {ld, lu, l2, lu}, {leftclick, leftdb}},
        {"right click", {rd, ru}, {rightclick}},
        {"right double click", {rd, ru, r2, ru}, {rightclick, rightdb}},
        {"an up without a down", {lu, ru}, {}},
        {"a press of the other button", {rd, lu, ld, ru}, {}},
        {"a press long ago still counts",
         {ld, win::NIN_BALLOONSHOW, win::NIN_KEYSELECT, lu},
         {balloonClick, leftclick}},
        {"balloon clicked", {win::NIN_BALLOONUSERCLICK}, {balloonClick}},
        {"chosen by keyboard", {win::NIN_KEYSELECT}, {balloonClick}},
        {"selected", {win::NIN_SELECT}, {balloonClick}},
        {"context menu", {win::WM_CONTEXTMENU}, {balloonClick}},
        {"balloon timed out or closed",
         {win::NIN_BALLOONTIMEOUT, win::NIN_BALLOONHIDE},
         {balloonHide, balloonHide}},
        {"other codes", {win::WM_MBUTTONDOWN, win::WM_MBUTTONUP, 0x200}, {}},
    };
    vl::desktop::SetCursorPos(300, 200);
    for (const auto& c : cases) {
        Control control;  // each with the record fresh: no earlier press remembered
        ASSERT_TRUE(control.log->advised());
        ASSERT_TRUE(control.Show());
        for (UINT n : c.notifications)
            control.Notify(n);
        EXPECT_EQ(control.log->ids(), c.events) << c.what;
        for (const auto& e : control.log->events) {
            if (e.id > rightdb) continue;
            ASSERT_EQ(e.args.size(), 2u);
            EXPECT_EQ(e.args[0].lVal, 300) << c.what;
            EXPECT_EQ(e.args[1].lVal, 200) << c.what;
        }
    }
    // Other messages to the window raise nothing, whatever their parameters.
    Control control;
    win::SendMessage(control.object->window(), tray::kCallbackMessage + 1, 1, win::LPARAM(ld));
    win::SendMessage(control.object->window(), tray::kCallbackMessage, 1,
                     win::LPARAM(0x100000000) + ld);
    EXPECT_TRUE(control.log->events.empty());
}

TEST_F(TrayTest, SelectingTheIconAddsItAgainForTheSameWindow) {
    Control control;
    ASSERT_TRUE(control.Show());
    ASSERT_TRUE(
        win::Shell_NotifyIcon(win::NIM_DELETE, {.hwnd = control.object->window(), .id = 1}));
    control.Notify(win::NIN_SELECT);
    ASSERT_EQ(Icons().size(), 1u);
    EXPECT_EQ(Icons()[0].hwnd, control.object->window());
    EXPECT_EQ(control.log->ids(), std::vector<DISPID>{DISPID_Vl4tray_balloonClick});
}

TEST_F(TrayTest, TextsAreCutToTheRecordsFieldsAndPassThroughTheAnsiCodePage) {
    Control control;
    control.Call(DISPID_Vl4tray_setText, {com::Variant(std::u16string(100, u'a'))});
    EXPECT_EQ(tray::TrayIconRecord::Process().tip(), std::string(63, 'a'));
    ASSERT_TRUE(control.Show());
    EXPECT_EQ(Icons()[0].tip, std::u16string(63, u'a'));
    EXPECT_EQ(Icons()[0].callbackMessage, 0x47Bu);
    EXPECT_EQ(Icons()[0].id, 1u);
    EXPECT_EQ(Icons()[0].version, win::NOTIFYICON_VERSION);
    control.Call(DISPID_Vl4tray_restoreFocus);
    EXPECT_TRUE(Icons()[0].focused);

    control.Call(DISPID_Vl4tray_setText, {com::Variant(u"Vocaline 6 \u00e9\u4e2d")});
    EXPECT_EQ(Icons()[0].tip, u"Vocaline 6 \u00e9?") << "shown at once, outside the code page lost";

    const std::u16string text(300, u't'), caption(100, u'c');
    const auto done = control.Call(
        DISPID_Vl4tray_balloon, {com::Variant(text), com::Variant(caption), com::Variant::I2(5)});
    EXPECT_EQ(done.vt, VT_BOOL);
    EXPECT_EQ(done.boolVal, VARIANT_TRUE);
    ASSERT_TRUE(Icons()[0].balloon);
    EXPECT_EQ(Icons()[0].balloon->text, std::u16string(255, u't'));
    EXPECT_EQ(Icons()[0].balloon->title, std::u16string(63, u'c'));
    EXPECT_EQ(Icons()[0].balloon->timeoutMs, 5000u);
    EXPECT_EQ(Icons()[0].balloon->flags, win::NIIF_INFO);

    // A later tooltip change does not send the balloon again.
    win::model::ClickBalloon(control.object->window(), 1);
    control.Call(DISPID_Vl4tray_setText, {com::Variant(u"Off")});
    EXPECT_FALSE(Icons()[0].balloon);
}

TEST_F(TrayTest, ShowAndBalloonAnswerFalseOnlyWhenTheNotificationAreaRefuses) {
    Control control;
    const auto balloon = [&] {
        return control
                   .Call(DISPID_Vl4tray_balloon,
                         {com::Variant(u"Hello"), com::Variant(u"Vocaline"), com::Variant::I2(3)})
                   .boolVal == VARIANT_TRUE;
    };
    // Hidden: the balloon is kept, not refused, and the next show does not send it.
    EXPECT_TRUE(balloon());
    EXPECT_TRUE(Icons().empty());
    ASSERT_TRUE(control.Show());
    EXPECT_FALSE(Icons()[0].balloon);
    EXPECT_TRUE(control.Show()) << "shown again: nothing changes";
    EXPECT_EQ(Icons().size(), 1u);

    // Someone else took the icon away: the balloon is refused.
    ASSERT_TRUE(
        win::Shell_NotifyIcon(win::NIM_DELETE, {.hwnd = control.object->window(), .id = 1}));
    EXPECT_FALSE(balloon());
    control.Call(DISPID_Vl4tray_hide);

    // The identifier is taken for the control's window already: show is refused.
    ASSERT_TRUE(win::Shell_NotifyIcon(
        win::NIM_ADD, {.hwnd = control.object->window(), .id = 1, .flags = win::NIF_TIP}));
    EXPECT_FALSE(control.Show());
    EXPECT_EQ(control.Call(DISPID_Vl4tray_update).boolVal, VARIANT_TRUE);
}

TEST_F(TrayTest, WritingTheIconWhileShownChangesTheShownIconAndADamagedFileLeavesNone) {
    const auto on = IconFile("tray-on.ico", {0, 160, 0, 255});
    const auto off = IconFile("tray-off.ico", {160, 0, 0, 255});
    Control control;
    ASSERT_EQ(control.SetIcon(on), S_OK);
    ASSERT_TRUE(control.Show());
    ASSERT_TRUE(Icons()[0].image);
    EXPECT_EQ(Icons()[0].image->source, on);

    ASSERT_EQ(control.SetIcon(off), S_OK);
    ASSERT_TRUE(Icons()[0].image);
    EXPECT_EQ(Icons()[0].image->source, off);
    com::Variant path;
    ASSERT_EQ(com::GetProperty(control.dispatch.get(), DISPID_Vl4tray_icon, path), S_OK);
    EXPECT_EQ(path.ToString(), off);

    // Hidden, a new icon only waits for the next show.
    control.Call(DISPID_Vl4tray_hide);
    control.Call(DISPID_Vl4tray_hide);  // hidden already: nothing
    ASSERT_EQ(control.SetIcon(on), S_OK);
    EXPECT_TRUE(Icons().empty());
    ASSERT_TRUE(control.Show());
    EXPECT_EQ(Icons()[0].image->source, on);

    // A damaged file, and one that is missing: no icon, no failure the host would have to trap.
    auto bytes = vl::gdi::testing::MakeIconFile(1, 2, 2, 0, 0, std::vector<vl::gdi::Rgba>(4));
    bytes.resize(bytes.size() / 2);
    for (const auto& broken :
         {vl::gdi::testing::WriteFixture("broken.ico", bytes), std::u16string(u"C:\\none.ico")}) {
        ASSERT_EQ(control.SetIcon(broken), S_OK);
        ASSERT_EQ(Icons().size(), 1u);
        EXPECT_FALSE(Icons()[0].image);
    }
}

TEST_F(TrayTest, ControlsShareOneIconThatTheLastShowGivesItsWindow) {
    Control first;
    auto second = std::make_unique<Control>();
    first.Call(DISPID_Vl4tray_setText, {com::Variant(u"Vocaline 6")});
    ASSERT_TRUE(first.Show());
    ASSERT_TRUE(second->Show());
    ASSERT_EQ(Icons().size(), 1u) << "one icon per process";
    EXPECT_EQ(Icons()[0].hwnd, second->object->window());
    EXPECT_EQ(Icons()[0].tip, u"Vocaline 6");

    // The notifications go to the second control's window now.
    win::model::ClickNotifyIcon(second->object->window(), 1, win::model::IconClick::Right);
    win::DoEvents();
    EXPECT_EQ(second->log->ids(),
              (std::vector<DISPID>{DISPID_Vl4tray_rightclick, DISPID_Vl4tray_balloonClick}));
    EXPECT_TRUE(first.log->events.empty());

    // The control whose window holds the icon goes: the icon goes with it, and the record knows.
    second.reset();
    EXPECT_TRUE(Icons().empty());
    EXPECT_FALSE(tray::TrayIconRecord::Process().shown());
    ASSERT_TRUE(first.Show());
    EXPECT_EQ(Icons()[0].hwnd, first.object->window());
}

}  // namespace
}  // namespace tray_test
