// The pop-up notices on the pop-up library's double: the update notice and the secure-page
// notice with their texts, the click that stops the secure-page notice, and the progress timer
// that ends the update notice and hands a changed voice list over to the restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/doubles/RecordingDouble.h"
#include "app/shell/App.h"
#include "app/shell/ComCalls.h"
#include "app/shell/modMain.h"
#include "app/shell/tests/program_fixture.h"
#include "interfaces/VLPopups.h"
#include "platform/base/text.h"
#include "platform/com/invoke.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"

namespace vl::app::testing {
namespace {

// Runs the main form's notice methods against recording doubles. A test calls the form, then
// checks what the doubles wrote to their ".calls" files and what the form left in
// program.state.frmMainAct. Records and state both outlive a single call, so tests that loop over
// cases reset whatever the previous case left behind.
class Notices : public ProgramTest {
protected:
    void SetUp() override {
        modMain::SetDataFolder(program);
        form = DialogForm();
    }
    void TearDown() override { form->Unload(); }

    // The path uses Windows separators. The win::files functions take it as it stands, while
    // std::filesystem needs it passed through win::ToHostPath first.
    std::u16string Marker() const {
        return program.state.modMain.gstrDataFolder + u"\\ShowPopup.ini";
    }
    // Everything a double recorded, as one text (messages hold line breaks).
    static std::string Record(const std::string& progId) {
        // If the double has no record, the stream doesn't open and the result is an empty string,
        // so a check that a call is absent also passes when nothing was recorded. Binary mode
        // keeps the \r\n inside messages.
        std::ifstream file(DoublesFolder() / (progId + ".calls"), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Removing a file that doesn't exist is no error here, so this may run before the double has
    // recorded anything.
    static void Forget(const std::string& progId) {
        std::filesystem::remove(DoublesFolder() / (progId + ".calls"));
    }
    // The pop-up library raises PopupMessageClicked with the clicked notice.
    void Click(IDispatch* notice) {
        // A failed ASSERT leaves only Click, and the calling test carries on with its next line.
        ASSERT_TRUE(program.state.frmMainAct.mobjPopups);
        ASSERT_EQ(
            com::CallMethod(program.state.frmMainAct.mobjPopups.get(), doubles::kRaiseEvent,
                            {com::Variant(LONG{DISPID_PopupMessageClicked}), com::Variant(notice)}),
            S_OK);
    }

    std::shared_ptr<frmMainAct> form;
};

TEST_F(Notices, TheUpdateNoticeTakesEachLocalisedLineOrItsDefault) {
    // An empty text selects the default for that line alone: with only line1 set, the message is
    // "Vocaline wird gerade" followed by the default "being updated."
    struct Case {
        std::u16string line1, line2;
        std::string message;
    } cases[] = {
        {u"", u"", "\r\n\r\nVocaline is currently\r\nbeing updated."},
        {u"Vocaline wird gerade", u"", "\r\n\r\nVocaline wird gerade\r\nbeing updated."},
        {u"", u"aktualisiert.", "\r\n\r\nVocaline is currently\r\naktualisiert."},
    };
    for (const Case& c : cases) {
        // Without this, the second case would compare against the calls of both passes.
        Forget("VLPopup.clsPUMS");
        Forget("VLPopup.clsPUM");
        program.state.modMain.gLocalisedTexts[u"Notify-Update1"] = c.line1;
        program.state.modMain.gLocalisedTexts[u"Notify-Update2"] = c.line2;
        form->PopupSettings();

        // The whole record is compared, so any further call on the manager, such as Show, would
        // fail here.
        EXPECT_EQ(Record("VLPopup.clsPUMS"),
                  "ScrollDelay(15)\nMovementIndex(2)\nShowDelay(2000)\n");
        const std::string notice = Record("VLPopup.clsPUM");
        const std::string sound = text::ToUtf8(App::Path()) + "\\resources\\sounds\\newemail.wav";
        // Each call is searched for separately, so their order and any additional calls don't
        // matter. The closing ")\n" makes the message end exactly where expected.
        for (const std::string& call : std::vector<std::string>{
                 "Caption(Vocaline)\n", "ForeColor(0)\n", "WavFile(" + sound + ")\n",
                 "Message(" + c.message + ")\n", "ProgressBar(True)\n", "Clickable(True)\n"})
            EXPECT_NE(notice.find(call), std::string::npos) << call << " in\n" << notice;
        EXPECT_TRUE(program.state.frmMainAct.mobjUpdatePopup);
    }
}

TEST_F(Notices, TheSecurePageNoticeShowsUnlessShowPopupIniExists) {
    program.state.modMain.gLocalisedTexts[u"Notify-Secure2"] = u"Vocaline nimmt eine lokale Stimme";
    form->AddPopup();
    const std::string shown = Record("VLPopup.clsPUM");
    // The literals join into one string, so Message, ProgressBar and Clickable must follow one
    // another directly. Only the second line of the text is localised.
    EXPECT_NE(shown.find("Message(You are entering a secure site.\r\nVocaline nimmt eine lokale "
                         "Stimme\r\n\r\nDo not show this again)\nProgressBar(False)\n"
                         "Clickable(True)\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(Record("VLPopup.clsPUMS").find("Show("), std::string::npos);
    EXPECT_NE(Record("VL4WebReader.VLctrl.1").find("killHover()"), std::string::npos)
        << "the hover frame goes first";

    ASSERT_EQ(win::files::WriteAll(Marker(), "True\r\n"), ERROR_SUCCESS);
    // The first half left Show and killHover in these records, and the absence checks below would
    // find them.
    Forget("VLPopup.clsPUMS");
    Forget("VL4WebReader.VLctrl.1");
    form->AddPopup();
    EXPECT_EQ(Record("VLPopup.clsPUMS").find("Show("), std::string::npos);
    EXPECT_EQ(Record("VL4WebReader.VLctrl.1").find("killHover"), std::string::npos);
}

TEST_F(Notices, OnlyAClickOnTheSecurePageNoticeWhileAFallbackVoiceSpeaksStopsIt) {
    struct Case {
        const char* what;
        bool updateNotice;
        bool fallbackInUse;
        bool writes;
    } cases[] = {
        {"the secure-page notice, a fallback voice in use", false, true, true},
        {"the secure-page notice, no fallback voice", false, false, false},
        {"the update notice, a fallback voice in use", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case writes this file, and the second would otherwise still find it.
        std::filesystem::remove(win::ToHostPath(Marker()));
        // Click needs a manager, and each click leaves mobjPopups empty, so every case sets it up
        // again.
        form->PopupSettings();
        auto& f = program.state.frmMainAct;
        // A newly created notice, being a different object from mobjUpdatePopup, plays the
        // secure-page notice.
        const com::ComPtr<IDispatch> notice =
            c.updateNotice ? f.mobjUpdatePopup
                           : com::ComPtr<IDispatch>(CreateObject<IDispatch>(CLSID_clsPUM));
        program.state.modMain.gblnFallbackVoiceInUse = c.fallbackInUse;
        Click(notice.get());
        // An empty optional is the expected result where the click must not create the file.
        EXPECT_EQ(win::files::ReadAll(Marker()),
                  c.writes ? std::optional<std::string>("True\r\n") : std::nullopt);
        EXPECT_FALSE(f.mobjPopups) << "the manager goes with the click";
        EXPECT_TRUE(f.mobjUpdatePopup);
    }
}

TEST_F(Notices, TheProgressTimerEndsTheNoticeAndOnlyThenAsksForARestart) {
    // The bar cases differ in their sequence: 98, 99, 100 must stop the timer on the first tick,
    // while 100, 1, 2 must leave it running through all three.
    struct Case {
        const char* what;
        // "-" means that no notice is created at all, whereas an empty script creates one without
        // scripted answers.
        std::string script;  // the update notice's answers
        bool voiceFilesChanged;
        int ticksUntilStopped;  // 0: it still runs after three ticks
        bool restart;
    } cases[] = {
        {"the tick after the start", "", false, 1, false},
        {"the tick after the start, no notice made", "-", false, 1, false},
        {"a visible notice on its way", "Visible=True\nValue=40\n", true, 0, false},
        {"the bar reaches 100", "Visible=True\nValue=98\nValue=99\nValue=100\n", true, 1, true},
        {"the bar restarts from 100", "Visible=True\nValue=100\nValue=1\nValue=2\n", true, 0,
         false},
        {"the notice has slid away", "Visible=False\nValue=40\n", true, 1, true},
        {"the notice has slid away, voice files unchanged", "Visible=False\nValue=40\n", false, 1,
         false},
    };
    auto& f = program.state.frmMainAct;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script("VLPopup.clsPUM", c.script == "-" ? "" : c.script);
        // Drops the previous case's notice, so that the "-" case really runs without one.
        f.mobjUpdatePopup.reset();
        if (c.script != "-") form->CreateUpdatePopup();
        f.mblnVoiceFilesChanged = c.voiceFilesChanged;
        // A case that ends in a restart leaves both flags set, which would fail a following case
        // that expects none.
        f.mblnRestartPending = false;
        f.blnUnload = false;
        form->tmrWorking->Enabled(true);

        int stoppedAfter = 0;
        // Calls the handler directly instead of waiting for the timer. Stopping on the first tick
        // gives 1; if the timer is still enabled after three, stoppedAfter keeps its 0, the value
        // the table uses for "still runs".
        for (int tick = 1; tick <= 3 && stoppedAfter == 0; ++tick) {
            form->tmrWorking_Timer();
            if (!form->tmrWorking->Enabled()) stoppedAfter = tick;
        }
        EXPECT_EQ(stoppedAfter, c.ticksUntilStopped);
        // Stopping alone isn't enough: with unchanged voice files the timer ends, yet both flags
        // must stay false.
        EXPECT_EQ(f.mblnRestartPending, c.restart);
        EXPECT_EQ(f.blnUnload, c.restart);
    }
}

}  // namespace
}  // namespace vl::app::testing
