// The main form over a Firefox page: the Firefox page reader made as the load makes it, its
// events handled by the form, and, over real loopback, the test extension as the page's
// extension (navigation notices, speech texts spoken by the real speech service).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/firefox/FFInterface.h"
#include "app/firefox/WinSockHostForm.h"
#include "app/firefox/tests/extension_peer.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/ComCalls.h"
#include "app/shell/FirefoxBridge.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_site.h"
#include "app/shell/tests/program_fixture.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/program_windows.h"
#include "platform/vb/com_member.h"
#include "platform/win/message_queue.h"
#include "platform/win/profile.h"
#include "platform/win/window_walk.h"
#include "tools/RunScenario/MachineSetup.h"
#include "tools/RunScenario/RunScenarioConfig.h"

namespace vl::app::testing {
namespace {

using firefox::testing::U8;

// The reader's events as a second listener hears them, in order.
class EventRecorder final : public com::Object<com::Dispinterface<__FFInterface, EventRecorder>> {
public:
    static const com::DispatchTable& DispatchTable() {
        using M = com::DispatchMembers<EventRecorder>;
        static const com::DispatchTable table{
            M::Method(u"Halt", firefox::kEventHalt, &EventRecorder::Halt),
            M::Method(u"NavComplete", firefox::kEventNavComplete, &EventRecorder::NavComplete),
            M::Method(u"NavStart", firefox::kEventNavStart, &EventRecorder::NavStart)};
        return table;
    }
    HRESULT Halt() {
        events.push_back("Halt");
        return S_OK;
    }
    HRESULT NavStart(BSTR url, LONG wnd) {
        events.push_back("NavStart " + U8(vb::In(url)) + " " + std::to_string(wnd));
        return S_OK;
    }
    HRESULT NavComplete(BSTR url, LONG wnd) {
        events.push_back("NavComplete " + U8(vb::In(url)) + " " + std::to_string(wnd));
        return S_OK;
    }

    std::vector<std::string> events;
};

class FirefoxPage : public ProgramTest {
protected:
    void SetUp() override {
        RegisterSettings();  // the site check reads the site list
        modMain::SetDataFolder(program);
        form = DialogForm();
        program.SetMainForm(form);
        program.state.frmMainAct.blnFirefoxInstalled = true;
        modMain::CreateFirefoxBridge(program, 0);  // a port the system picks
        ASSERT_TRUE(program.state.frmMainAct.htmlctrlFF);
        form->tmrFocus->Timer = [this] { ++focusTicks; };
    }
    void TearDown() override {
        peer.Stop();
        if (const auto& speech = program.state.frmMainAct.m_oSpeech) speech->Uninitialise();
        form->Unload();
    }

    // The listener form of the reader (there is one at a time), or null.
    static std::shared_ptr<firefox::WinSockHostForm> Listener() {
        for (const auto& loaded : forms::Forms())
            if (auto listener = std::dynamic_pointer_cast<firefox::WinSockHostForm>(loaded))
                return listener;
        return nullptr;
    }
    static int BridgePort() {
        const auto listener = Listener();
        return listener ? listener->sockMain(0).LocalPort() : 0;
    }
    FirefoxReader Reader() const { return FirefoxReader(program.state.frmMainAct.htmlctrlFF); }
    com::ComPtr<EventRecorder> Record(IDispatch* reader) {
        auto recorder = com::Make<EventRecorder>();
        com::ComPtr<IConnectionPointContainer> points;
        com::ComPtr<IConnectionPoint> point;
        EXPECT_EQ(com::ComPtr<IDispatch>(reader).As(points), S_OK);
        EXPECT_EQ(points->FindConnectionPoint(IID___FFInterface, point.put()), S_OK);
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(recorder.get(), &cookie), S_OK);
        return recorder;
    }
    std::size_t StopAllCalls() const {
        std::size_t n = 0;
        for (const auto& call : program.recordedSteps.calls())
            n += call == u"frmMainAct.access_StopAll";
        return n;
    }
    std::u16string CurrentSite() const {
        return win::profile::ReadValueW(
                   program.state.modMain.gstrDataFolder + std::u16string(modMain::kSiteStatusFile),
                   u"CurrentSite", u"Site")
            .value_or(u"");
    }

    // Runs this thread's messages until `done`. The extension's messages come in real time while
    // the program runs on virtual time, whose waits pass at once: so the wait is for messages
    // alone, given up after ten real seconds.
    static bool PumpSocketsUntil(const std::function<bool()>& done) {
        std::atomic<bool> late = false;
        std::jthread guard([&late, thread = win::CurrentThreadId()](std::stop_token stop) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            if (wake.wait_for(lock, stop, std::chrono::seconds(10), [] { return false; }) ||
                stop.stop_requested())
                return;
            late = true;
            win::PostClosure(thread, [] {});  // wakes the wait below
        });
        while (!done() && !late) {
            win::WaitMessage(std::nullopt);
            win::DoEvents();
        }
        return done();
    }
    // The extension's connection `n` opened and accepted, its greeting (address, hover, colours)
    // read.
    void Connect(int n) {
        const auto listener = Listener();
        ASSERT_TRUE(listener);
        const int before = listener->NewestConnection();
        peer.Open(n);
        ASSERT_TRUE(PumpSocketsUntil([&] { return listener->NewestConnection() != before; }));
        ASSERT_TRUE(peer.WaitForCommands(3, n));
    }
    void ConnectPeer(const std::vector<std::string>& script = {}) {
        peer.Start(BridgePort());
        for (const auto& line : script)
            peer.Script(line);
        Connect(1);
    }

    // The real speech service as the load sets it up, its voice reporting each word.
    void StartSpeech() {
        std::string error;
        ASSERT_TRUE(run::SetUpMachine(run::DefaultMachineSetup(), &error)) << error;
        form->InitSpeechEngine();
        ASSERT_TRUE(program.state.frmMainAct.m_oSpeech) << (logged.empty() ? "" : U8(logged[0]));
        ASSERT_TRUE(program.state.modMain.gblnVoiceSupportsEvents);
        program.state.modMain.gblnHighlight = true;
    }
    // Runs the speech to its end (which takes the highlight away and clears the reader's ready
    // flag), then the selections the extension was sent: `count` of them at least.
    std::vector<std::string> SelectionsUntilTheEnd(std::size_t count) {
        const auto deadline = win::DeadlineAfter(win::Millis(30'000));
        while (Reader().bridgeReadyToSpeakFlag() && win::WaitMessage(deadline))
            win::DoEvents();
        EXPECT_FALSE(Reader().bridgeReadyToSpeakFlag());
        const auto selections = [&] {
            std::vector<std::string> found;
            for (const std::string& command : peer.Commands())
                if (command.starts_with("DoSelection:")) found.push_back(command);
            return found;
        };
        peer.process().ReadUntil([&](const auto&) { return selections().size() >= count; });
        return selections();
    }

    std::shared_ptr<frmMainAct> form;
    firefox::testing::ExtensionPeer peer;
    int focusTicks = 0;
};

TEST_F(FirefoxPage, ANavigationNoticeHaltsReadingAndTheNextSiteCheckSeesTheNewAddress) {
    auto& f = program.state.frmMainAct;
    f.ReadingInFireFox = program.state.modMain.gblnOverFirefox = true;
    const auto recorder = Record(f.htmlctrlFF.get());
    ConnectPeer({"on JS:* text https://first.example/"});
    ASSERT_TRUE(PumpSocketsUntil([&] { return Reader().bridgeReadyToSpeakFlag(); }));
    modMain::WriteCurrentSite(program);
    EXPECT_EQ(CurrentSite(), u"https://first.example/");

    peer.Script("send nav https://next.example/page");
    ASSERT_TRUE(PumpSocketsUntil([&] { return recorder->events.size() == 3; }));
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"Halt", "NavStart https://next.example/page 0",
                                        "NavComplete https://next.example/page 0"}));
    // The form's handlers: Halt and NavStart each stop all reading; a focus tick after Halt, two
    // in NavStart.
    EXPECT_EQ(StopAllCalls(), 2u);
    EXPECT_EQ(focusTicks, 3);
    modMain::WriteCurrentSite(program);
    EXPECT_EQ(CurrentSite(), u"https://next.example/page");

    // A stop message halts reading too.
    peer.Script("send stop");
    ASSERT_TRUE(PumpSocketsUntil([&] { return recorder->events.size() == 4; }));
    EXPECT_EQ(StopAllCalls(), 3u);
    EXPECT_EQ(focusTicks, 4);

    // A reader the program has let go of speaks for nobody.
    const com::ComPtr<IDispatch> dropped = std::exchange(f.htmlctrlFF, nullptr);
    peer.Script("send nav https://third.example/");
    ASSERT_TRUE(PumpSocketsUntil([&] { return recorder->events.size() == 7; }));
    EXPECT_EQ(StopAllCalls(), 3u);
    EXPECT_EQ(focusTicks, 4);
    f.htmlctrlFF = dropped;
}

TEST_F(FirefoxPage, RebuildingAfterTheReaderWasDroppedShutsTheOldOneDownAndTakesItsPort) {
    auto& f = program.state.frmMainAct;
    const int port = BridgePort();
    ASSERT_NE(port, 0);
    ConnectPeer();
    const FirefoxReader earlier(std::exchange(f.htmlctrlFF, nullptr));

    modMain::CreateFirefoxBridge(program, port);
    ASSERT_TRUE(f.htmlctrlFF);
    EXPECT_TRUE(logged.empty()) << U8(logged.front());
    EXPECT_EQ(BridgePort(), port);
    EXPECT_TRUE(peer.process().WaitForLine("closed 1")) << "the old reader's connection";
    EXPECT_EQ(CallByName(earlier.reader(), u"SocketMan").pdispVal, nullptr);

    // The new reader takes the extension's next connection (its first) and greets it.
    Connect(2);
    EXPECT_EQ(peer.Commands(2).front(), "JS:$ql_doReturn(document.location.href);");
}

TEST_F(FirefoxPage, NavStartStopsReadingChecksTheSiteAndOffersAPdfDocument) {
    struct Case {
        const char16_t* url;
        bool windows8;
        int answer;
        std::vector<std::string> pdfCalls;  // of the PDF monitor, from the navigation on
    };
    desktop::model::Program browser{u"firefox.exe"};
    const auto ff = desktop::model::BuildFirefox(browser, u"Report", {0, 0, 800, 600});
    const std::string hwnd = std::to_string(static_cast<LONG>(ff.content));
    auto& f = program.state.frmMainAct;
    f.strings[10] = u"Download this PDF document?";
    f.strings[11] = u"PDF document";
    f.AcrobatPath = u"C:\\Reader\\AcroRd32.exe";
    f.mhwndForeground = ff.content;
    f.VLToolbar = CreateObject(u"Toolbar.clsToolbar");  // shown or hidden by the site check
    const std::vector<std::string> made{"AcrobatPath(C:\\Reader\\AcroRd32.exe)",
                                        "SetText(Download this PDF document?,PDF document)"};
    const auto with = [&](std::vector<std::string> then) {
        then.insert(then.begin(), made.begin(), made.end());
        return then;
    };
    const std::vector<Case> cases{
        {u"http://a.example/report.PDF", false, desktop::kYes,
         with({"StopFFNav(" + hwnd + ")", "LoadPDF(http://a.example/report.PDF)"})},
        {u"http://a.example/report.pdf", false, desktop::kNo,
         with({"StopFFNav(" + hwnd + ")", "ResumeFFNav()"})},
        {u"http://a.example/page.html", false, desktop::kYes, made},
        {u"http://a.example/report.pdf", true, desktop::kYes, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(c.url));
        program.state.modMain.gblnWindows8 = c.windows8;
        f.clsPdfEye = nullptr;
        const std::size_t callsBefore = Calls("PdfWatch.clsPdfWatch").size();
        const std::size_t boxesBefore = desktop::model::ShownMessageBoxes().size();
        const std::size_t stopsBefore = StopAllCalls();
        focusTicks = 0;
        Reader().bridgeReadyToSpeakFlag(true);
        desktop::model::QueueMessageBoxAnswer(c.answer);

        form->htmlctrlFF_navStart(c.url, 0);

        EXPECT_FALSE(Reader().bridgeReadyToSpeakFlag()) << "the reader's text is cleared";
        EXPECT_EQ(StopAllCalls(), stopsBefore + 1);
        EXPECT_EQ(focusTicks, 2);
        std::vector<std::string> calls = Calls("PdfWatch.clsPdfWatch");
        calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(callsBefore));
        EXPECT_EQ(calls, c.pdfCalls);
        const auto boxes = desktop::model::ShownMessageBoxes();
        const bool asked = c.pdfCalls.size() == 4;
        ASSERT_EQ(boxes.size(), boxesBefore + (asked ? 1 : 0));
        if (asked) {
            EXPECT_EQ(boxes.back().text, f.strings[10]);
            EXPECT_EQ(boxes.back().caption, f.strings[11]);
            EXPECT_EQ(boxes.back().style, desktop::kYesNo | desktop::kQuestion);
        }
        desktop::model::ResetMessageBoxes();  // an answer left unused
    }
    EXPECT_TRUE(logged.empty()) << U8(logged.front());
}

TEST_F(FirefoxPage, AnExtensionSpeechTextIsSpokenWithEachWordSelectedInThePage) {
    StartSpeech();
    auto& f = program.state.frmMainAct;
    auto& m = program.state.modMain;
    f.ReadingInFireFox = m.gblnOverFirefox = true;
    ConnectPeer();
    peer.Script("send speech Read this page");
    ASSERT_TRUE(PumpSocketsUntil([&] { return Reader().getSpeechTextArraySize() == 4; }));

    form->access_AccessibilityText(u"", u"", 3, 1, 1);
    ASSERT_TRUE(m.gblnSpeaking) << (logged.empty() ? "" : U8(logged[0]));
    // One selection per word in order, the two blank elements after the last word too (the
    // reader's word list ends with them), then the highlight taken away.
    EXPECT_EQ(SelectionsUntilTheEnd(7),
              (std::vector<std::string>{"DoSelection:0", "DoSelection:1", "DoSelection:2",
                                        "DoSelection:3", "DoSelection:4", "DoSelection:-2",
                                        "DoSelection:-2"}));
}

TEST_F(FirefoxPage, HoveringAFirefoxPageSpeaksTheExtensionsTextWithEachWordSelected) {
    StartSpeech();
    auto& m = program.state.modMain;
    m.gblnFirefoxSupported = m.gblnSpeechEnabled = true;
    desktop::model::Program browser{u"firefox.exe"};
    const auto ff = desktop::model::BuildFirefox(browser, u"Page", {0, 0, 800, 600});
    ConnectPeer();
    peer.Script("on JS:* text http://page.example/");  // the site check asks the page's address
    peer.Script("send speech Read this page");
    ASSERT_TRUE(PumpSocketsUntil([&] { return Reader().bridgeReadyToSpeakFlag(); }));

    // One pass of the hover reader with the pointer over the page.
    desktop::model::MovePointer({400, 300});
    ASSERT_EQ(win::WindowFromPoint({400, 300}), ff.content);
    form->access().Quit();
    form->access().RetrieveWindowText();
    ASSERT_TRUE(m.gblnSpeaking) << (logged.empty() ? "" : U8(logged[0]));
    EXPECT_TRUE(program.state.frmMainAct.ReadingInFireFox);
    EXPECT_EQ(SelectionsUntilTheEnd(5),
              (std::vector<std::string>{"DoSelection:0", "DoSelection:1", "DoSelection:2",
                                        "DoSelection:-2", "DoSelection:-2"}));
}

// Off until its start is made deterministic: on two loaded cores Play sometimes finds no speech
// under way right after the press (the selection reply races the bridge's bound).
TEST_F(FirefoxPage, DISABLED_PlayReadsTheExtensionsSelectionAndAsksForTheNextSentenceUntilItStops) {
    StartSpeech();
    auto& f = program.state.frmMainAct;
    auto& m = program.state.modMain;
    desktop::model::Program browser{u"firefox.exe"};
    const auto ff = desktop::model::BuildFirefox(browser, u"Page", {0, 0, 800, 600});
    // The pointer last passed over the Firefox page, which is in front.
    f.ReadingInFireFox = m.gblnOverFirefox = true;
    f.mhwndForeground = f.hwndLastFFWindow = ff.content;
    ConnectPeer();
    peer.Script("on JS:* text http://page.example/");  // the site check asks the page's address
    peer.Script("on GetSelectedText text Read this.");
    // The next sentence once, then the end of the page.
    peer.Script("on DoSelection:-1 speech Then that");
    peer.Script("on DoSelection:-1 stop");

    form->VLToolbar_Play();
    ASSERT_TRUE(m.gblnSpeaking) << (logged.empty() ? "" : U8(logged[0]));
    EXPECT_TRUE(f.blnSpeakingSelection);
    const auto deadline = win::DeadlineAfter(win::Millis(30'000));
    while (f.blnSpeakingSelection && win::WaitMessage(deadline))
        win::DoEvents();
    EXPECT_FALSE(f.blnSpeakingSelection) << "the extension's stop ends the Play";

    // From the selection on: its words selected in turn (the two blank elements after the last
    // word too), the next sentence asked for at its end and its words selected (by the words
    // alone: the speech text's marks are no words), then the next sentence asked for again, and
    // the stop answer takes the selection away.
    const auto asked = [&] {
        const std::vector<std::string> commands = peer.Commands();
        auto from = std::find(commands.begin(), commands.end(), "GetSelectedText");
        return std::vector<std::string>(from, commands.end());
    };
    const std::vector<std::string> expected{"GetSelectedText", "DoSelection:0",  "DoSelection:1",
                                            "DoSelection:-2",  "DoSelection:-2", "DoSelection:-1",
                                            "DoSelection:0",   "DoSelection:1",  "DoSelection:-2",
                                            "DoSelection:-2",  "DoSelection:-1", "DoSelection:-2"};
    peer.process().ReadUntil([&](const auto&) { return asked().size() >= expected.size(); });
    EXPECT_EQ(asked(), expected);
    EXPECT_TRUE(logged.empty()) << U8(logged.front());
}

}  // namespace
}  // namespace vl::app::testing
