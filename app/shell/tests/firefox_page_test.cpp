// The main form over a Firefox page: the Firefox page reader made as the load makes it, its
// events handled by the form, and, over real loopback, the test extension as the page's
// extension (navigation notices, speech texts spoken by the real speech service).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
#include "interfaces/QLSPEECHCONTROLLib.h"
#include "interfaces/ReadingCodes.h"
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

// The speech manager's word events as a second listener hears them: each is taken on the form's
// thread after the form's own handler has run (the manager raises its listeners in turn, each
// handing the event to that thread).
class SpeechEndRecorder final
    : public com::Object<com::Dispinterface<_IqlSpeechManagerEvents, SpeechEndRecorder>> {
public:
    static const com::DispatchTable& DispatchTable() {
        static const com::DispatchTable table{com::DispatchMembers<SpeechEndRecorder>::Method(
            u"OnSpeech", DISPID_IqlSpeechManagerEvents_OnSpeech, &SpeechEndRecorder::OnSpeech)};
        return table;
    }
    HRESULT OnSpeech(LONG word, LONG session) {
        if (word != SpeechWord::Ended) return S_OK;
        win::PostClosure(thread_, [self = com::ComPtr<SpeechEndRecorder>(this), session] {
            self->ended.push_back(session);
        });
        return S_OK;
    }
    bool Ended(LONG session) const {
        return std::find(ended.begin(), ended.end(), session) != ended.end();
    }

    std::vector<LONG> ended;

private:
    win::ThreadId thread_ = win::CurrentThreadId();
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
        holdLimit_.reset();
        (*clock_)->HoldForAnswers(false);
        peer.Stop();
        if (const auto& speech = program.state.frmMainAct.m_oSpeech) speech->Uninitialise();
        if (form->IsLoaded()) form->Unload();
        firefox_.reset();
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

    // Runs this thread's messages until `done`, given up after ten real seconds.
    static bool PumpSocketsUntil(const std::function<bool()>& done) {
        return firefox::testing::PumpUntil(done);
    }
    // The extension's connection `n` opened and accepted, its greeting (address, hover, colours)
    // read.
    void Connect(int n) {
        const auto listener = Listener();
        ASSERT_TRUE(listener);
        const std::uint64_t before = listener->Greetings();
        peer.Open(n);
        ASSERT_TRUE(PumpSocketsUntil([&] { return listener->Greetings() > before; }));
        ASSERT_TRUE(peer.WaitForCommands(3, n));
    }
    // Once the extension has answered its greeting, the reading's commands go to it.
    void Served() {
        ASSERT_TRUE(PumpSocketsUntil([&] { return Listener()->HasConnection(); }));
    }
    void ConnectPeer(const std::vector<std::string>& script = {},
                     std::vector<std::string> arguments = {}) {
        HoldTimeForTheExtension();
        peer.Start(BridgePort(), std::move(arguments));
        for (const auto& line : script)
            peer.Script(line);
        Connect(1);
    }
    // The program runs on virtual time that jumps over its waits, while the extension answers in
    // real time: a wait of the reader for the extension's answer would end on its bound before
    // the answer came. From here on, time stops short of such a bound until the answer is in
    // (every request these tests make is answered); after a minute of real time the hold goes,
    // so that a request left unanswered fails the test instead of hanging it.
    void HoldTimeForTheExtension() {
        (*clock_)->HoldForAnswers(true);
        holdLimit_.emplace(std::chrono::seconds(60),
                           [clock = &**clock_] { clock->HoldForAnswers(false); });
    }

    // Takes the program's messages while `going`. The engine speaks in real time, so its words
    // are waited for as the extension's answers are: the clock stops short of the bound until
    // speaking has ended (or the hold goes), however slowly a loaded machine speaks.
    static bool PumpWhileSpeaking(const std::function<bool()>& going) {
        const auto deadline = win::DeadlineAfter(win::Millis(30'000));
        const win::AwaitingAnswer engine(*deadline);
        while (going() && win::WaitMessage(deadline))
            win::DoEvents();
        return !going();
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
    // Hover reading of a Firefox page: the speech as above, reading on, the page's window open.
    void OpenFirefoxPage() {
        StartSpeech();
        auto& m = program.state.modMain;
        m.gblnFirefoxSupported = m.gblnSpeechEnabled = true;
        firefox_.emplace(u"firefox.exe");
        firefoxPage_ = desktop::model::BuildFirefox(*firefox_, u"Page", {0, 0, 800, 600}).content;
    }
    // One pass of the hover reader with the pointer over the page: the extension's text is read.
    void HoverOverThePage() {
        desktop::model::MovePointer({400, 300});
        ASSERT_EQ(win::WindowFromPoint({400, 300}), firefoxPage_);
        form->access().Quit();
        form->access().RetrieveWindowText();
        ASSERT_TRUE(program.state.modMain.gblnSpeaking) << (logged.empty() ? "" : U8(logged[0]));
    }
    // Runs the speech to its end (which takes the highlight away and clears the reader's ready
    // flag), then the selections the extension was sent: `count` of them at least.
    std::vector<std::string> SelectionsUntilTheEnd(std::size_t count, int connection = 1) {
        EXPECT_TRUE(PumpWhileSpeaking([&] { return Reader().bridgeReadyToSpeakFlag(); }));
        const auto selections = [&] {
            std::vector<std::string> found;
            for (const std::string& command : peer.Commands(connection))
                if (command.starts_with("DoSelection:")) found.push_back(command);
            return found;
        };
        peer.process().ReadUntil([&](const auto&) { return selections().size() >= count; });
        return selections();
    }

    std::shared_ptr<frmMainAct> form;
    firefox::testing::ExtensionPeer peer;
    int focusTicks = 0;
    std::optional<firefox::testing::RealTimeLimit> holdLimit_;
    std::optional<desktop::model::Program> firefox_;
    win::HWND firefoxPage_ = 0;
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
    OpenFirefoxPage();
    ConnectPeer();
    peer.Script("on JS:* text http://page.example/");  // the site check asks the page's address
    peer.Script("send speech Read this page");
    ASSERT_TRUE(PumpSocketsUntil([&] { return Reader().bridgeReadyToSpeakFlag(); }));

    HoverOverThePage();
    EXPECT_TRUE(program.state.frmMainAct.ReadingInFireFox);
    EXPECT_EQ(SelectionsUntilTheEnd(5),
              (std::vector<std::string>{"DoSelection:0", "DoSelection:1", "DoSelection:2",
                                        "DoSelection:-2", "DoSelection:-2"}));
}

TEST_F(FirefoxPage, PlayReadsTheExtensionsSelectionAndAsksForTheNextSentenceUntilItStops) {
    StartSpeech();
    auto& f = program.state.frmMainAct;
    auto& m = program.state.modMain;
    desktop::model::Program browser{u"firefox.exe"};
    const auto ff = desktop::model::BuildFirefox(browser, u"Page", {0, 0, 800, 600});
    // The pointer last passed over the Firefox page, which is in front.
    f.ReadingInFireFox = m.gblnOverFirefox = true;
    f.mhwndForeground = f.hwndLastFFWindow = ff.content;
    // The page's address answers the greeting, and the site check.
    ConnectPeer({"on JS:* text http://page.example/"});
    Served();
    peer.Script("on GetSelectedText text Read this. Now");
    // The next sentence once, then the end of the page.
    peer.Script("on DoSelection:-1 speech Then that. Done");
    peer.Script("on DoSelection:-1 stop");

    form->VLToolbar_Play();
    ASSERT_TRUE(m.gblnSpeaking) << (logged.empty() ? "" : U8(logged[0]));
    EXPECT_TRUE(f.blnSpeakingSelection);
    EXPECT_TRUE(PumpWhileSpeaking([&] { return f.blnSpeakingSelection; }))
        << "the extension's stop ends the Play";

    // From the selection on: its words selected in turn, numbered as the extension counts them
    // (a full stop adds no word), the highlight taken away at its end and the next sentence asked
    // for, its words selected (by the words alone: the speech text's marks are no words), then the
    // next sentence asked for again, and the stop answer takes the selection away.
    const auto asked = [&] {
        const std::vector<std::string> commands = peer.Commands();
        auto from = std::find(commands.begin(), commands.end(), "GetSelectedText");
        return std::vector<std::string>(from, commands.end());
    };
    const std::vector<std::string> expected{
        "GetSelectedText", "DoSelection:0",  "DoSelection:1",  "DoSelection:2", "DoSelection:-2",
        "DoSelection:-2",  "DoSelection:-1", "DoSelection:0",  "DoSelection:1", "DoSelection:2",
        "DoSelection:-2",  "DoSelection:-2", "DoSelection:-1", "DoSelection:-2"};
    peer.process().ReadUntil([&](const auto&) { return asked().size() >= expected.size(); });
    EXPECT_EQ(asked(), expected);
    EXPECT_TRUE(logged.empty()) << U8(logged.front());
}

TEST_F(FirefoxPage, HoveringReadsTheExtensionsTextOnceSelectingEachWordByTheExtensionsCount) {
    OpenFirefoxPage();
    ConnectPeer();
    // The answer to the greeting's address request and the sentence under the pointer come in
    // one send; the sentence's inner full stops make no words of their own.
    peer.Script(
        "send text http://page.example/ && "
        "speech One two. Three four. Five six. Seven eight. Nine ten. Eleven.");
    // Each message is handled in a turn of its own: the sentence follows the address.
    ASSERT_TRUE(PumpSocketsUntil([&] { return Reader().getSpeechTextArraySize() > 0; }));
    EXPECT_EQ(CallByName(program.state.frmMainAct.htmlctrlFF.get(), u"GetURL").ToString(),
              u"http://page.example/");

    // A tick of the hover reader that comes while the end of the text is handled: posted when
    // the first highlight is taken away, it runs in the pumping that follows.
    const auto listener = Listener();
    bool tickedAtTheEnd = false;
    listener->txtStatus->Change = [&, keepInView = listener->txtStatus->Change] {
        if (keepInView) keepInView();
        if (tickedAtTheEnd || !U8(listener->txtStatus->Text()).ends_with("= DoSelection:-2\r\n"))
            return;
        tickedAtTheEnd = true;
        win::PostClosure(win::CurrentThreadId(), [this] { form->access().RetrieveWindowText(); });
    };

    HoverOverThePage();
    std::vector<std::string> expected;
    for (int word = 0; word < 11; ++word)
        expected.push_back("DoSelection:" + std::to_string(word));
    expected.insert(expected.end(), {"DoSelection:-2", "DoSelection:-2"});
    EXPECT_EQ(SelectionsUntilTheEnd(expected.size()), expected);
    EXPECT_TRUE(tickedAtTheEnd);
    EXPECT_EQ(program.state.frmMainAct.mintSession, 1) << "read once";
}

TEST_F(FirefoxPage, ATextThatStopsAReadingIsReadNextThoughAWordOfTheStoppedOneComesAfterIt) {
    OpenFirefoxPage();
    ConnectPeer({"on JS:* text http://page.example/"});
    // A sentence long enough that the next one comes while it is read.
    std::string sentence = "send speech";
    for (int word = 0; word < 300; ++word)
        sentence += " word" + std::to_string(word);
    peer.Script(sentence);
    // The pointer moves on while that sentence is read: the extension sends the next one.
    peer.Script("on DoSelection:1 speech Seven eight nine");
    peer.Script("on DoSelection:1 none");
    ASSERT_TRUE(PumpSocketsUntil([&] { return Reader().getSpeechTextArraySize() > 0; }));
    auto& f = program.state.frmMainAct;
    const auto heard = com::Make<SpeechEndRecorder>();
    auto listening = com::EventConnection::Connect(f.m_oSpeechMan.get(),
                                                   IID__IqlSpeechManagerEvents, heard.get());
    ASSERT_TRUE(listening);
    // A word of the first sentence that the engine sent before the newer text stopped it reaches
    // the form after that text: its event is posted as the text arrives.
    const auto listener = Listener();
    bool wordPosted = false;
    listener->txtStatus->Change = [&, keepInView = listener->txtStatus->Change] {
        if (keepInView) keepInView();
        if (wordPosted || U8(listener->txtStatus->Text()).find(">Seven <") == std::string::npos)
            return;
        wordPosted = true;
        win::PostClosure(win::CurrentThreadId(), [this, session = f.mintSession] {
            form->m_oSpeechMan_OnSpeech(2, session);
        });
    };

    HoverOverThePage();
    const auto firstSession = f.mintSession;
    ASSERT_TRUE(PumpWhileSpeaking([&] { return !heard->Ended(firstSession); }));
    ASSERT_TRUE(wordPosted);
    EXPECT_TRUE(Reader().bridgeReadyToSpeakFlag()) << "the newer text waits for the next pass";
    EXPECT_EQ(Reader().getText(), u"Seven eight nine");

    // The hover reader's next pass reads it; the stopped reading took no highlight away.
    HoverOverThePage();
    EXPECT_NE(f.mintSession, firstSession);
    const std::vector<std::string> tail{"DoSelection:0", "DoSelection:1", "DoSelection:2",
                                        "DoSelection:-2", "DoSelection:-2"};
    // How many words of the first sentence were selected depends on how soon the next one came:
    // the selections are read up to the highlight's end.
    EXPECT_TRUE(PumpWhileSpeaking([&] { return Reader().bridgeReadyToSpeakFlag(); }));
    std::vector<std::string> selections;
    peer.process().ReadUntil([&](const auto&) {
        selections.clear();
        for (const std::string& command : peer.Commands())
            if (command.starts_with("DoSelection:")) selections.push_back(command);
        return std::count(selections.begin(), selections.end(), "DoSelection:-2") >= 2;
    });
    ASSERT_GE(selections.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(selections.end() - tail.size(), selections.end()), tail);
    EXPECT_EQ(std::count(selections.begin(), selections.end(), "DoSelection:-2"), 2);
}

TEST_F(FirefoxPage, AMessageCutOffByItsConnectionIsForgottenAndOneSentInPiecesIsReadWhole) {
    OpenFirefoxPage();
    ConnectPeer({"on JS:* text http://page.example/"});
    peer.Script("send head 30 speech Never spoken");
    peer.Script("close 1");
    const std::u16string dropped =
        u"Firefox bridge: an incomplete message from connection 1 was dropped (30 characters): "
        u"its connection ended";
    EXPECT_TRUE(PumpSocketsUntil(
        [&] { return std::find(logged.begin(), logged.end(), dropped) != logged.end(); }));
    EXPECT_EQ(Reader().getSpeechTextArraySize(), 0) << "nothing was taken of it";

    // The extension connects again (on the element the first connection left), is greeted, and
    // sends its next text in four pieces.
    const auto listener = Listener();
    ASSERT_EQ(listener->sockMain(1).State(), forms::kSckClosing);
    peer.Open(2);
    ASSERT_TRUE(PumpSocketsUntil([&] {
        return listener->sockMain(1).State() == forms::kSckConnected && listener->HasConnection();
    }));
    ASSERT_TRUE(peer.WaitForCommands(3, 2));
    peer.Script("send split 4 30 speech Read this page");
    ASSERT_TRUE(PumpSocketsUntil([&] { return Reader().getSpeechTextArraySize() == 4; }));
    HoverOverThePage();
    EXPECT_EQ(SelectionsUntilTheEnd(5, 2),
              (std::vector<std::string>{"DoSelection:0", "DoSelection:1", "DoSelection:2",
                                        "DoSelection:-2", "DoSelection:-2"}));
    EXPECT_EQ(program.state.frmMainAct.mintSession, 1);
}

TEST_F(FirefoxPage, ALongSpeechTextInOneSendIsHandedToTheSpeechWithEveryWordInPlace) {
    OpenFirefoxPage();
    ConnectPeer({"on JS:* text http://page.example/"});
    peer.Script("send words 5000");  // "w0" to "w4999", a full stop after every seventh
    ASSERT_TRUE(PumpSocketsUntil([&] { return Reader().getSpeechTextArraySize() == 5001; }));

    HoverOverThePage();
    const auto& m = program.state.modMain;
    ASSERT_EQ(m.gastrWords.size(), 5000u);
    for (std::size_t i = 0; i < m.gastrWords.size(); ++i) {
        const std::string word = "w" + std::to_string(i) + (i % 7 == 6 ? "." : "");
        ASSERT_EQ(U8(m.gastrWords[i]), word) << "word " << i;
    }
    // Its first words are selected in turn by their numbers; the rest is not waited for.
    const auto selections = [&] {
        std::vector<std::string> found;
        for (const std::string& command : peer.Commands())
            if (command.starts_with("DoSelection:")) found.push_back(command);
        return found;
    };
    ASSERT_TRUE(PumpSocketsUntil([&] {
        return U8(Listener()->txtStatus->Text()).find("= DoSelection:2\r\n") != std::string::npos;
    }));
    ASSERT_TRUE(peer.process().ReadUntil([&](const auto&) { return selections().size() >= 3; }));
    const std::vector<std::string> found = selections();
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 3),
              (std::vector<std::string>{"DoSelection:0", "DoSelection:1", "DoSelection:2"}));
    form->access_StopAll();
}

TEST_F(FirefoxPage, AnExtensionThatStopsReadingLeavesTheProgramFreeToGreetAnotherAndToEnd) {
    ConnectPeer({"on JS:* text http://page.example/"}, {"--buffer", "4096"});
    Served();
    peer.Script("hold 1");
    // The program's commands pile up unread (as a long reading's selections would): every send
    // returns at once, and once the system's buffers are full the rest waits in the socket.
    const auto listener = Listener();
    auto& first = listener->sockMain(1);
    for (int sends = 0; first.BytesQueued() == 0; ++sends) {
        ASSERT_LT(sends, 1000) << "the buffers never filled";
        listener->SendData(std::u16string(65536, u'x'));
    }
    // The extension connects again meanwhile: the new connection is greeted.
    Connect(2);
    EXPECT_EQ(peer.Commands(2).front(), "JS:$ql_doReturn(document.location.href);");

    // Exit in the tray menu, carried out at the next housekeeping tick: the program ends, and
    // both connections are closed.
    Script("VLMenu.clsMenu", "ShowTray=5\n");
    form->Vl4tray_rightclick(10, 10);
    ASSERT_TRUE(program.state.frmMainAct.blnUnload);
    form->tmrMouse_Timer();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(program.exitStatus(), 0);
    peer.Script("read 1");
    EXPECT_TRUE(peer.process().WaitForLine("closed 2"));
    EXPECT_TRUE(peer.process().WaitForLine("closed 1"));
}

TEST_F(FirefoxPage, ExitChosenWhileAHoverPassWaitsForTheExtensionEndsTheProgramAfterThePass) {
    OpenFirefoxPage();
    // The extension takes its time over the page's address, which the pass's site check asks.
    ConnectPeer({"on JS:* none", "on JS:* split 2 100 text http://page.example/"});
    peer.Script("send speech Read this page");
    ASSERT_TRUE(PumpSocketsUntil([&] { return Reader().getSpeechTextArraySize() == 4; }));

    // Exit is chosen, and the housekeeping tick comes, while the pass pumps inside it.
    Script("VLMenu.clsMenu", "ShowTray=5\n");
    bool loadedAfterTheTick = false;
    win::PostClosure(win::CurrentThreadId(), [&] {
        form->Vl4tray_rightclick(10, 10);
        form->tmrMouse_Timer();
        loadedAfterTheTick = form->IsLoaded();
    });
    desktop::model::MovePointer({400, 300});
    form->access().Quit();
    form->access().RetrieveWindowText();
    EXPECT_TRUE(program.state.frmMainAct.blnUnload) << "the Exit was chosen during the pass";
    EXPECT_TRUE(loadedAfterTheTick) << "the unload waited for the pass";
    ASSERT_TRUE(form->IsLoaded());
    // Until the unload, the reader stays still: no pass starts to hold it off again.
    program.state.modMain.glngHwndUnderMouse = 0;
    form->access().RetrieveWindowText();
    EXPECT_EQ(program.state.modMain.glngHwndUnderMouse, 0u);

    form->tmrMouse_Timer();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(program.exitStatus(), 0);
}

TEST_F(FirefoxPage, WithNoExtensionConnectedAHoverPassAsksNothingAndExitIsCarriedOutAtOnce) {
    OpenFirefoxPage();
    auto& m = program.state.modMain;
    program.state.frmMainAct.VLToolbar = CreateObject(u"Toolbar.clsToolbar");
    m.gblnValidSite = true;  // the page read before was readable
    // No extension: a pass over the page cannot learn its address, and waits for none.
    const win::TimePoint before = win::Now();
    desktop::model::MovePointer({400, 300});
    form->access().Quit();
    form->access().RetrieveWindowText();
    form->access().RetrieveWindowText();
    EXPECT_NE(U8(Listener()->txtStatus->Text())
                  .find("NOT CONNECTED -- 0 DATA = JS:$ql_doReturn(document.location.href);"),
              std::string::npos)
        << "the pass asked for the page's address";
    EXPECT_LT(win::Now() - before, firefox::kAddressWait) << "a pass waited for an answer";
    // Nothing can read the page: it is not readable, and the second pass hid the toolbar.
    EXPECT_FALSE(m.gblnValidSite);
    const std::vector<std::string> toolbar = Calls("Toolbar.clsToolbar");
    const std::vector<std::string> hidden{"HideMask()", "HideBar()"};
    EXPECT_NE(std::search(toolbar.begin(), toolbar.end(), hidden.begin(), hidden.end()),
              toolbar.end());
    EXPECT_EQ(std::count(toolbar.begin(), toolbar.end(), "showBar()"), 0);

    Script("VLMenu.clsMenu", "ShowTray=5\n");
    form->Vl4tray_rightclick(10, 10);
    form->tmrMouse_Timer();
    EXPECT_FALSE(form->IsLoaded());
    EXPECT_EQ(program.exitStatus(), 0);
}

}  // namespace
}  // namespace vl::app::testing
