// Forms: implicit loading, QueryUnload and Unload with their cancel flags and modes, Terminate,
// the loaded-forms collection, modal Show with timers, and End.
#include <gtest/gtest.h>

#include "platform/forms/driving.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/tests/sample_form.h"
#include "platform/vb/trap.h"
#include "platform/win/clock.h"
#include "platform/win/window.h"
#include "platform/win/window_input.h"
#include "platform/win/window_messages.h"

namespace forms_test {
namespace {

using Log = std::vector<std::u16string>;

class Lifecycle : public FormsTest {};

TEST_F(Lifecycle, FirstUseOfAControlLoadsTheFormHiddenAndOnce) {
    auto form = f::New<frmSample>();
    EXPECT_EQ(form->log, Log{u"Form_Initialize"});
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_TRUE(f::Forms().empty());

    // Nothing here calls Load: reaching the control through the form is what loads it.
    EXPECT_EQ(form->txtName->Text(), u"Kate");  // the designed text
    EXPECT_EQ(form->log, (Log{u"Form_Initialize", u"Form_Load"}));
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_FALSE(vl::win::IsWindowVisible(form->hWnd()));
    EXPECT_EQ(vl::win::GetWindowText(form->hWnd()), u"Sample");
    // Designed properties raised no event: optSpeed(1), cmbVoices and sldSpeed were set in Design.
    form->chkSpeak->Value(1);
    // The three entries are Form_Initialize, Form_Load and the one Click just caused. An event
    // raised by a designed value would make the count higher.
    EXPECT_EQ(form->log.size(), 3u);
    ASSERT_EQ(f::Forms().size(), 1u);
    // The form's name is matched without regard to case, and an unknown name gives null instead of
    // an error.
    EXPECT_EQ(f::FindForm(u"FRMSAMPLE"), form);
    EXPECT_EQ(f::FindForm(u"frmOther"), nullptr);
}

TEST_F(Lifecycle, QueryUnloadModesForTheCloseBoxCodeAndTheSessionsEndCanCancel) {
    auto form = f::New<frmSample>();
    form->Show();
    form->cancelQueryUnload = 1;
    f::drive::Close(*form);
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_TRUE(vl::win::IsWindow(form->hWnd()));
    EXPECT_EQ(form->log.back(), u"Form_QueryUnload 0");

    // The first flag has to be cleared, since a cancelled QueryUnload stops the unload before
    // Form_Unload runs, as the close box showed above.
    form->cancelQueryUnload = 0;
    form->cancelUnload = 1;  // Form_Unload may cancel too
    EXPECT_FALSE(form->Unload());
    EXPECT_EQ(form->log.back(), u"Form_Unload");
    EXPECT_TRUE(form->IsLoaded());

    // The session's end asks with mode 2; the answer says whether the form let it end.
    constexpr vl::win::UINT kQueryEndSession = 0x0011;
    form->cancelUnload = 0;
    form->cancelQueryUnload = 1;
    const vl::win::HWND hwnd = form->hWnd();
    // An answer of 0 refuses the session's end and leaves the form loaded. The second message gets
    // 1, and the form has been unloaded by the time it returns.
    EXPECT_EQ(vl::win::SendMessage(hwnd, kQueryEndSession, 0, 0), 0);
    EXPECT_EQ(form->log.back(), u"Form_QueryUnload 2");
    form->cancelQueryUnload = 0;
    EXPECT_EQ(vl::win::SendMessage(hwnd, kQueryEndSession, 0, 0), 1);
    EXPECT_FALSE(vl::win::IsWindow(hwnd));
    EXPECT_TRUE(f::Forms().empty());
    const Log tail(form->log.end() - 2, form->log.end());
    EXPECT_EQ(tail, (Log{u"Form_QueryUnload 2", u"Form_Unload"}));
}

TEST_F(Lifecycle, UnloadThenReleaseTerminatesAndAReloadStartsFromTheDesign) {
    bool terminated = false;
    auto form = f::New<frmSample>();
    // The flag lives outside the form because it is read after the form has been destroyed.
    form->terminated = &terminated;
    form->txtName->Text(u"changed");
    EXPECT_TRUE(form->Unload());
    EXPECT_FALSE(terminated);  // the instance lives on while referred to

    EXPECT_EQ(form->txtName->Text(), u"Kate");  // loaded again, as designed
    EXPECT_EQ(std::count(form->log.begin(), form->log.end(), u"Form_Load"), 2);

    // Released while loaded: the collection keeps it until it unloads, then it terminates.
    frmSample& kept = *form;
    form.reset();
    EXPECT_FALSE(terminated);
    EXPECT_TRUE(kept.Unload());
    EXPECT_TRUE(terminated);
}

TEST_F(Lifecycle, AHandlerThatUnloadsItsFormMayStillTouchItsControls) {
    auto form = f::New<frmSample>();
    // Taken before the unload, so in the handler it still means the old control; asking the form
    // for optSpeed(0) there would load the form again.
    f::OptionButton& slow = form->optSpeed(0);
    form->chkSpeak->Click = [&] {
        form->Unload();
        slow.Value(true);         // a control of the unloaded form: no event, no load
        form->lstWords->Clear();  // through the form's name: loads it again, as the language does
    };
    // Click is raised inside this call, so the form unloads while its check box is still in the
    // middle of being set.
    form->chkSpeak->Value(1);
    EXPECT_TRUE(form->IsLoaded());
    EXPECT_EQ(std::count(form->log.begin(), form->log.end(), u"Form_Load"), 2);
    EXPECT_EQ(std::count(form->log.begin(), form->log.end(), u"optSpeed_Click 0"), 0);
    EXPECT_TRUE(form->optSpeed(1).Value());  // the new load is as designed
}

TEST_F(Lifecycle, ModalShowPumpsTimersAndReturnsWhenTheFormHides) {
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    auto owner = f::New<frmSample>();
    owner->Show();
    auto dialog = f::New<frmSample>();
    int ticks = 0;
    dialog->tmrTick->Interval(100);
    dialog->tmrTick->Timer = [&] {
        EXPECT_FALSE(vl::win::IsWindowEnabled(owner->hWnd()));  // the owner waits
        // The third tick falls at 3 x 100 = 300 ms, the least time the check after Show accepts.
        // Hiding the form is what lets Show return.
        if (++ticks == 3) {
            dialog->result = u"done";
            dialog->Hide();
        }
    };
    const auto before = vl::win::Now();
    dialog->Show(f::kModal, owner.get());
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(dialog->result, u"done");
    EXPECT_GE(vl::win::Now() - before, vl::win::Millis(300));
    EXPECT_TRUE(vl::win::IsWindowEnabled(owner->hWnd()));
    EXPECT_TRUE(dialog->IsLoaded());  // hidden, not unloaded
}

TEST_F(Lifecycle, ModalShowEndsWhenAButtonUnloadsTheForm) {
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    auto dialog = f::New<frmSample>();
    dialog->cmdOK->Click = [&] { dialog->Unload(); };
    dialog->tmrTick->Interval(50);
    // The press has to come from a timer, because Show does not return until the form is gone.
    dialog->tmrTick->Timer = [&] { f::drive::Press(*dialog->cmdOK); };
    dialog->Show(f::kModal);
    EXPECT_FALSE(dialog->IsLoaded());
}

TEST_F(Lifecycle, ShowErrorsOfTheLanguage) {
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    auto form = f::New<frmSample>();
    form->Show();
    EXPECT_EQ(vl::vb::ErrorNumberOf([&] { form->Show(f::kModal); }), vl::vb::kFormAlreadyDisplayed);

    auto dialog = f::New<frmSample>();
    auto other = f::New<frmSample>();
    std::int32_t shownFromModal = 0;
    dialog->tmrTick->Interval(10);
    dialog->tmrTick->Timer = [&] {
        // The error is caught inside the handler and kept for a check after the modal loop. Hide
        // must still follow, or Show would not return.
        shownFromModal = vl::vb::ErrorNumberOf([&] { other->Show(); });
        dialog->Hide();
    };
    dialog->Show(f::kModal);
    EXPECT_EQ(shownFromModal, vl::vb::kCannotShowNonModalForm);
}

TEST_F(Lifecycle, EndDestroysEveryFormWithoutEvents) {
    bool terminated = false;
    auto form = f::New<frmSample>();
    form->terminated = &terminated;
    form->Show();
    const vl::win::HWND hwnd = form->hWnd();
    // Counted just before End, so that one more event of any kind would show up in the comparison
    // below.
    const std::size_t events = form->log.size();
    f::End();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(vl::win::IsWindow(hwnd));
    EXPECT_TRUE(f::Forms().empty());
    EXPECT_EQ(form->log.size(), events);  // no QueryUnload, no Unload
    form.reset();
    EXPECT_FALSE(terminated);  // nor Terminate
}

TEST_F(Lifecycle, StartUpPositionsAndTopmost) {
    auto form = f::New<frmSample>();
    form->Width(6000);
    form->Height(4500);
    form->CenterOnScreen();
    const vl::win::RECT r = vl::win::GetWindowRect(form->hWnd());
    // At 15 twips a pixel the form is 6000 / 15 = 400 by 4500 / 15 = 300 pixels. On a 1920 by 1080
    // screen that puts its corner at 760, 390, and Left reads 760 * 15 = 11400 twips.
    EXPECT_EQ(r.left, (1920 - 400) / 2);
    EXPECT_EQ(r.top, (1080 - 300) / 2);
    EXPECT_EQ(form->Left(), r.left * 15);

    auto owned = f::New<frmSample>();
    owned->Move(0, 0, 3000, 1500);
    owned->CenterOn(*form);
    const vl::win::RECT o = vl::win::GetWindowRect(owned->hWnd());
    // The sizes differ, so midpoints are compared and not corners: 200 pixels wide, the owned form
    // runs from 860 to 1060, with its middle at 960 like the other's.
    EXPECT_EQ((o.left + o.right) / 2, (r.left + r.right) / 2);
    EXPECT_EQ((o.top + o.bottom) / 2, (r.top + r.bottom) / 2);

    owned->Topmost(true);
    // Checks the style of the real window as well as the form's own property, so the two cannot
    // drift apart unnoticed.
    EXPECT_TRUE(vl::win::GetWindowExStyle(owned->hWnd()) & vl::win::WS_EX_TOPMOST);
    EXPECT_TRUE(owned->Topmost());
}

}  // namespace
}  // namespace forms_test
