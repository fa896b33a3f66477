// The toolbar's commands as the toolbar raises them: hover or speak-selections mode, hiding with
// or without a tooltip to speak, the options dialog, the closing position; and the toolbar shown
// or hidden for the page in front.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/BusCallback.h"
#include "app/shell/ComCalls.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "interfaces/Config.h"
#include "interfaces/prjToolbar.h"
#include "platform/com/bstr.h"
#include "platform/testing/child_process.h"
#include "platform/win/message_queue.h"
#include "platform/win/profile.h"
#include "tests/bus/receiver_process.h"

namespace vl::app::testing {
namespace {

// Also the stem of the record's file name: one test below deletes that ".calls" file and another
// reads it directly, so the name has to match in all of these places.
constexpr const char* kToolbarRecord = "Toolbar.clsToolbar";

// Wires a recording toolbar to the form, so that a test can raise an event on the toolbar and look
// at the form, the shared state, the settings file and the calls sent back.
class ToolbarCommands : public ProgramTest {
protected:
    void SetUp() override {
        RegisterSettings();
        form_ = DialogForm();
        program.SetMainForm(form_);
        // The order matters from here on: the data folder is set before it is handed to the
        // settings object, and the toolbar is created before the form subscribes to its events.
        modMain::SetDataFolder(program);
        auto& f = program.state.frmMainAct;
        f.VLToolbar = CreateObject(u"Toolbar.clsToolbar");
        form_->AdviseToolbarEvents();
        f.clsConfig = CreateObject<_clsMiscSet>(CLSID_clsMiscSet);
        ASSERT_EQ(
            f.clsConfig->put_DataFolder(com::Bstr(program.state.modMain.gstrDataFolder).get()),
            S_OK);
        // The load's OK leaves a controller for the reading code's commands.
        f.mobjController2 =
            CreateObject<IqlCommunicationController2>(CLSID_qlCommunicationController);
    }
    void TearDown() override {
        if (form_->IsLoaded()) form_->Unload();
    }

    // The toolbar raises one of its events.
    void Raise(DISPID event, std::vector<com::Variant> args = {}) {
        // The event's number goes in front of its own arguments, so a closing position of 1500 and
        // 450 reaches RaiseEvent as three values: the number, 1500 and 450.
        args.insert(args.begin(), com::Variant(static_cast<LONG>(event)));
        CallByName(program.state.frmMainAct.VLToolbar.get(), u"RaiseEvent", std::move(args));
    }
    std::vector<std::string> ToolbarCalls() { return Calls(kToolbarRecord); }
    // The last MP3 button command: "On", "Off" or "" when none was sent.
    std::string LastMp3Command() {
        // Searches backwards, since earlier commands stay in the record. From a call that begins
        // "SetTooltipStrings(MP3Button,Off," it takes the text between the prefix and the next
        // comma, "Off".
        const auto calls = ToolbarCalls();
        for (auto call = calls.rbegin(); call != calls.rend(); ++call)
            if (constexpr std::string_view prefix = "SetTooltipStrings(MP3Button,";
                call->starts_with(prefix))
                return call->substr(prefix.size(), call->find(',', prefix.size()) - prefix.size());
        return "";
    }
    std::u16string RivedoFile() const {
        return program.state.modMain.gstrDataFolder + u"\\RivedoRodaVudu.ini";
    }
    // A missing file, a missing key and an empty value all come back as an empty string, so a
    // check against "" means that no value is stored, not that the key exists.
    std::u16string SettingsValue(std::u16string_view key) const {
        return win::profile::ReadValueW(program.state.modMain.gstrDataFolder + u"\\settings.ini",
                                        u"DefaultSettings", key)
            .value_or(u"");
    }

    std::shared_ptr<frmMainAct> form_;
};

// The MP3 button is on in just one of the four combinations, speak-selections mode on a page that
// is not secure. The speech box stays ticked in both modes, while gblnSpeechEnabled follows hover
// alone.
TEST_F(ToolbarCommands, HoverOnSwitchesTheModeTheMp3ButtonAndTheSettingsFile) {
    auto& m = program.state.modMain;
    const struct {
        bool hover;
        bool secure;
        std::string mp3;
    } cases[] = {
        {false, true, "Off"},  // speak-selections mode on an https page
        {false, false, "On"},
        {true, false, "Off"},
        {true, true, "Off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hover ? "hover" : "selections") + (c.secure ? " https" : ""));
        program.state.frmMainAct.m_bln_SecureSite = c.secure;
        // Armed again for each case, so that the disarmed state checked below comes from this
        // event and not from the case before.
        m.gblnHoverArmed = true;
        Raise(DISPID_clsToolbar_HoverOn, {com::Variant(c.hover)});
        EXPECT_EQ(LastMp3Command(), c.mp3);
        EXPECT_EQ(m.gblnSpeechEnabled, c.hover);
        EXPECT_EQ(m.gblnSpeakSelections, !c.hover);
        EXPECT_EQ(form_->chkSpeech->Value(), forms::CheckBox::kChecked);
        EXPECT_EQ(form_->chkSelection->Value(),
                  c.hover ? forms::CheckBox::kUnchecked : forms::CheckBox::kChecked);
        // In selections mode the box is ticked and greyed out; hover mode clears it and makes it
        // available again.
        EXPECT_EQ(form_->chkSelection->Enabled(), c.hover);
        EXPECT_EQ(SettingsValue(u"Selection"), c.hover ? u"False" : u"True");
        EXPECT_FALSE(m.gblnHoverArmed);
        EXPECT_TRUE(program.state.frmMainAct.mobjController2) << "a new controller";
    }
    EXPECT_TRUE(logged.empty());
}

// What the user does while the Hover button's handling takes messages (a Play, say) runs inside
// it and gives its words to the text reader window: the handling's later steps keep that window.
TEST_F(ToolbarCommands, HoverOffKeepsTheReaderWindowOfACommandRunInsideIt) {
    form_->chkTextRead->Value(forms::CheckBox::kChecked);
    // Kept only to compare identities, never used to reach the object. It stays null if the posted
    // closure does not run during the event or finds no reader window, and the assertion below
    // tells that apart from a window that was replaced.
    IDispatch* readerInside = nullptr;
    win::PostClosure(win::CurrentThreadId(),
                     [&] { readerInside = program.state.frmMainAct.TRW.get(); });
    Raise(DISPID_clsToolbar_HoverOn, {com::Variant(false)});
    ASSERT_NE(readerInside, nullptr) << "the handling took messages, a reader window made";
    EXPECT_EQ(program.state.frmMainAct.TRW.get(), readerInside);
}

TEST_F(ToolbarCommands, HoverOnTellsAnotherProcessTheMode) {
    bus_test::ReceiverProcess receiver;
    ASSERT_TRUE(receiver.ready());
    // The handler is called directly, without the toolbar's event. The argument is the hover mode
    // and the broadcast is about watching selections, so false here is announced as -1 and true as
    // 0.
    form_->VLToolbar_HoverOn(false);
    EXPECT_TRUE(receiver.WaitForLine("1 OnStopSpeech")) << "selections mode stops the add-ons";
    EXPECT_TRUE(receiver.WaitForLine("1 OnWatchSelectionsChanged -1"));
    form_->VLToolbar_HoverOn(true);
    EXPECT_TRUE(receiver.WaitForLine("1 OnWatchSelectionsChanged 0"));
    EXPECT_EQ(receiver.Quit(), 0);
}

TEST_F(ToolbarCommands, HoverOnThatFailsKeepsItsMessageUnshown) {
    program.state.frmMainAct.mobjController2.reset();  // no controller to stop the add-ons
    // Stopping the add-ons comes before the mode is recorded, so the failure leaves
    // gblnSpeakSelections unset. The error stays inside the handler and is left in gstrMessage, of
    // which only the fixed beginning is compared.
    form_->VLToolbar_HoverOn(false);
    EXPECT_TRUE(program.state.modMain.gstrMessage.starts_with(u"VL Hover On Error - "));
    EXPECT_FALSE(program.state.modMain.gblnSpeakSelections) << "the rest is skipped";
}

// A text waiting in the file decides the outcome. With one, the hide serves the tooltip: the text
// is kept, and the toolbar still counts as showing. Without one, the user hid the bar: it counts
// as hidden, the minimize flag is set and hover is disarmed.
TEST_F(ToolbarCommands, HideTellsTheUsersHideFromATooltipToSpeak) {
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    const std::u16string longTip(300, u'x');
    const struct {
        const char* what;
        std::optional<std::u16string> text;  // none: no file at all
        std::u16string kept;
        bool hiddenByUser;
    } cases[] = {
        {"no file", std::nullopt, u"", true},
        {"empty key", u"", u"", true},
        {"a tooltip", u"Play  selection", u"Play  selection", false},
        {"300 characters", longTip, longTip.substr(0, 249), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text) {
            ASSERT_TRUE(win::profile::WriteStringW(RivedoFile(), u"ScreenRead", u"Text", *c.text));
        }
        // Put back to the opposite of what a hide by the user leaves, so every case shows the
        // effect of its own event.
        f.mstrScreenReadText.clear();
        f.ToolbarShowing = true;
        f.blnMinimizeClickedLast = false;
        m.gblnHoverArmed = true;
        Raise(DISPID_clsToolbar_Hide);
        // The kept text is compared exactly, double space included. A long one is cut to 249
        // characters: of the 300 written, the last 51 are dropped.
        EXPECT_EQ(f.mstrScreenReadText, c.kept);
        EXPECT_EQ(f.ToolbarShowing, !c.hiddenByUser);
        EXPECT_EQ(f.blnMinimizeClickedLast, c.hiddenByUser);
        EXPECT_EQ(m.gblnHoverArmed, !c.hiddenByUser);
        if (c.text) {
            // The value read is optional, so this asks for a key that is still there and empty; a
            // deleted key would not compare equal.
            EXPECT_EQ(win::profile::ReadValueW(RivedoFile(), u"ScreenRead", u"Text"), u"")
                << "the key is emptied";
        }
    }
}

TEST_F(ToolbarCommands, ShowSettingsAndClosingPositionContainTheirErrors) {
    auto& f = program.state.frmMainAct;
    program.state.modMain.gblnHoverArmed = true;
    Raise(DISPID_clsToolbar_ShowSettings);
    EXPECT_TRUE(form_->Visible());
    EXPECT_FALSE(program.state.modMain.gblnHoverArmed);

    Raise(DISPID_clsToolbar_ClosingPosition, {com::Variant(LONG(1500)), com::Variant(LONG(450))});
    LONG x = 0, y = 0;
    ASSERT_EQ(f.clsConfig->get_ToolbarX(&x), S_OK);
    ASSERT_EQ(f.clsConfig->get_ToolbarY(&y), S_OK);
    EXPECT_EQ(x, 1500);
    EXPECT_EQ(y, 450);
    // The position lives in the settings object at this point; the event does not save it to the
    // file.
    EXPECT_EQ(SettingsValue(u"ToolbarX"), u"") << "nothing written here";

    // Without the settings object, or a data folder to write to, the commands end logged.
    f.clsConfig.reset();
    program.state.modMain.gstrDataFolder = u"\\no\\such\\folder";
    const auto before = logged.size();
    Raise(DISPID_clsToolbar_ClosingPosition, {com::Variant(LONG(1)), com::Variant(LONG(2))});
    Raise(DISPID_clsToolbar_Hide);
    // Two events, one new entry. Hiding with no file to read is an ordinary hide by the user, as
    // in the "no file" case above, and not an error.
    EXPECT_EQ(logged.size(), before + 1) << "only the closing position failed";
}

// The lists are compared in order, so the mask has to go before the bar. Hiding is carried out
// even though the site check has not passed; that check holds back showing alone.
TEST_F(ToolbarCommands, ShowHideBarShowsOnlyForAPageThatPassedTheSiteCheck) {
    const struct {
        bool show;
        bool validSite;
        std::vector<std::string> calls;
    } cases[] = {
        {true, false, {}},
        {true, true, {"showBar()"}},
        {false, false, {"HideMask()", "HideBar()"}},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty record, so the list holds its own calls only. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(DoublesFolder() / (std::string(kToolbarRecord) + ".calls"));
        program.state.modMain.gblnValidSite = c.validSite;
        form_->ShowHideBar(c.show);
        EXPECT_EQ(ToolbarCalls(), c.calls);
    }
    program.state.frmMainAct.VLToolbar.reset();
    const auto before = logged.size();
    form_->ShowHideBar(false);
    EXPECT_EQ(logged.size(), before + 1) << "no toolbar: logged";
}

// The program's callback on its receiver, as the load registers it; a peer in another process
// broadcasts. The peer is forked before this process has threads of its own (the apartment and
// the receiver come after it): a child forked after threads exist may find a lock held that
// nobody releases, and hang.
TEST(BusPeers, APeersSpeakingStateAndTheEndOfItsSpeakingReachTheProgram) {
    // The signal is created before the fork so that both processes share it: the child waits on it
    // and the parent raises it when its receiver is ready.
    vl::testing::PipeSignal listening;
    vl::testing::ChildProcess peer([&] {
        // However slow the program's set-up, the peer speaks once its receiver listens.
        if (listening.WaitFor(60000) != 1) return 5;
        // The child enters its own apartment, after the wait, by which time the parent has
        // registered the servers it needs. Each failing step returns a different number, so the
        // exit code checked below names the step.
        com::ScopedApartment childApartment;
        com::ComPtr<IqlCommunicationController> controller;
        if (FAILED(com::CoCreate(CLSID_qlCommunicationController, controller))) return 1;
        com::ComPtr<IqlCommunicationController2> second;
        if (FAILED(controller.As(second))) return 2;
        if (FAILED(controller->put_SpeakingState(VARIANT_TRUE))) return 3;
        return FAILED(second->put_Speaking(VARIANT_FALSE)) ? 4 : 0;
    });
    com::ScopedApartment apartment;
    ASSERT_EQ(com::RegisterServer(APPDOUBLES_MODULE), S_OK);
    ASSERT_EQ(com::RegisterServer(VLSPEAK4_BUS_MODULE), S_OK);
    Program program;
    auto& f = program.state.frmMainAct;
    f.VLToolbar = CreateObject(u"Toolbar.clsToolbar");
    // Set so that the end of the peer's speaking has something to clear.
    f.blnSpeakingSelection = true;
    auto receiver = CreateObject<IqlCommunicationReceiver>(CLSID_qlCommunicationReceiver);
    LONG cookie = 0;
    // The temporary pointer to the callback is gone after this statement; the receiver's own
    // reference keeps the callback alive until the cookie is used to remove it.
    ASSERT_EQ(receiver->AddCallback(com::Make<BusCallback>(program).get(), &cookie), S_OK);

    // Raised only after the callback is in place, since a broadcast sent earlier would not reach
    // it.
    listening.Notify();
    EXPECT_EQ(peer.Wait(), 0);
    const auto toolbarPlays = [] {
        // This test does not use the fixture, so it reads the toolbar's record itself. If the file
        // is not there, the loop does not run and the count is 0.
        std::ifstream file(win::Machine::Root() / "doubles" /
                           (std::string(kToolbarRecord) + ".calls"));
        int plays = 0;
        for (std::string line; std::getline(file, line);)
            plays += line == "SetPlayButtonGraphic(False)";
        return plays;
    };
    EXPECT_TRUE(win::PumpUntil(
        [&] { return program.state.modMain.gblnPeerSpeaking && !f.blnSpeakingSelection; },
        win::DeadlineAfterMs(10000)));
    EXPECT_EQ(toolbarPlays(), 1) << "the Play button shows play";
    // The callback was built on the local program, so it is taken off the receiver while that
    // program still exists.
    EXPECT_EQ(receiver->RemoveCallback(cookie), S_OK);
}

}  // namespace
}  // namespace vl::app::testing
