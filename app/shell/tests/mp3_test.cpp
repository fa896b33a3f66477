// Saving as MP3: the toolbar's command over the page reader's and the PDF monitor's doubles with
// the recording test engine (message boxes answered by script), the PDF monitor's PDFNav, the PDF
// reader's round on the settings bus as another process hears it, and a selection saved through
// the speech-server engine against the test speech server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/ComCalls.h"
#include "app/shell/frmVLMessage.h"
#include "app/shell/tests/speech_fixture.h"
#include "interfaces/PdfWatch.h"
#include "platform/audio/mp3_decoder.h"
#include "platform/desktop/common_dialogs.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/vb/strings.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/window_input.h"
#include "tests/bus/receiver_process.h"
#include "tools/RunScenario/MachineSetup.h"
#include "tools/RunScenario/RunScenarioConfig.h"
#include "tools/RunScenario/SpeechServerSetup.h"

namespace vl::app::testing {
namespace {

namespace dm = desktop::model;

constexpr const char* kPdfWatchDouble = "PdfWatch.clsPdfWatch";

// A text of `length` UTF-16 units, one word, whose first and last characters show which end of
// it a cut kept.
std::u16string Text(std::size_t length, std::u16string_view last = u"E") {
    return u"S" + std::u16string(length - 1 - last.size(), u'x') + std::u16string(last);
}

class Mp3Saving : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        auto& f = program.state.frmMainAct;
        Form();
        for (int n = 1; n <= 21; ++n)
            f.strings[n] = u"s" + text::FromUtf8(std::to_string(n));
        f.mstrDictionaryWindowTitle = u"Dictionary";
        f.TranslatorWindowTitle = u"Translation";
    }
    void TearDown() override {
        program.UnloadMessageWindows();
        SpeechTest::TearDown();
    }

    // The voice list shows `name` as the page voice; the speech manager keeps its voice.
    void PageVoice(const std::u16string& name) {
        auto& list = *Form().cmbVoices;
        int index = -1;
        for (int i = 0; i < list.ListCount(); ++i)
            if (list.List(i) == name) index = i;
        if (index < 0) {
            list.AddItem(name);
            index = list.NewIndex();
        }
        auto& f = program.state.frmMainAct;
        f.mblnInFormLoad = true;  // the list's Click leaves the speech manager alone
        list.ListIndex(index);
        f.mblnInFormLoad = false;
    }

    // The user brings `window` to the front; the command's focus tick makes it the target.
    static win::HWND InFront(win::HWND window) {
        EXPECT_TRUE(win::model::ActivateWindow(window));
        return window;
    }
    // An Internet Explorer window of `apps` in front whose page selection is `selection`.
    win::HWND BrowserInFront(dm::Program& apps, const std::u16string& selection) {
        Script(kHtmlDouble, "getSelection=" + text::ToUtf8(selection) + "\n");
        return InFront(dm::BuildInternetExplorer(apps, u"Page", {0, 0, 800, 600}).frame);
    }
    win::HWND PdfReaderInFront(dm::Program& apps) {
        return InFront(apps.CreateWindow({.className = u"AcrobatSDIWindow",
                                          .title = u"Report.pdf",
                                          .style = win::WS_VISIBLE,
                                          .rect = {0, 0, 800, 600}}));
    }

    // The message window's caption and text, "" when it is not showing.
    std::u16string Message() {
        frmVLMessage& window = program.MessageWindow();
        if (!window.IsLoaded() || !window.Visible()) return u"";
        return window.Caption() + u"|" + window.txtVLMessage->Text();
    }
    static std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> shown;
        for (const auto& box : dm::ShownMessageBoxes())
            shown.push_back(box.caption + u"|" + box.text);
        return shown;
    }
    // The text handed to the engine by the last save, nullopt when nothing was spoken since
    // `spokenBefore` requests.
    std::optional<std::u16string> Saved(std::size_t spokenBefore) {
        if (Spoken().size() == spokenBefore) return std::nullopt;
        std::u16string joined;
        for (const auto& word : program.state.modMain.gastrWords)
            joined += (joined.empty() ? u"" : u" ") + word;
        return joined;
    }
};

TEST_F(Mp3Saving, TheCommandAsksWhatItMustAndSavesWhatTheUserChose) {
    const struct {
        const char* why;
        std::function<void(dm::Program&)> arrange;
        std::vector<int> answers;  // the message boxes' answers, in turn
        std::vector<std::u16string> boxes;
        std::u16string message;
        std::optional<std::u16string> saved;
        bool pageAsked = true;  // the page reader was asked for its selection
    } cases[] = {
        {"a selection within the limit is saved without asking",
         [this](dm::Program& apps) { BrowserInFront(apps, u"Save these words"); },
         {},
         {},
         u"",
         u"Save these words"},
        {"13,000 characters are saved without asking",
         [this](dm::Program& apps) { BrowserInFront(apps, Text(13000)); },
         {},
         {},
         u"",
         Text(13000)},
        {"13,001 characters ask; Yes saves the first 13,000",
         [this](dm::Program& apps) { BrowserInFront(apps, Text(13001)); },
         {desktop::kYes},
         {u"s21|s20"},
         u"",
         Text(13000, u"x")},
        {"13,001 characters ask; No saves nothing",
         [this](dm::Program& apps) { BrowserInFront(apps, Text(13001)); },
         {desktop::kNo},
         {u"s21|s20"},
         u"",
         std::nullopt},
        {"a cut that would split a surrogate pair keeps the pair out",
         [this](dm::Program& apps) { BrowserInFront(apps, Text(13001, u"\U0001F600")); },
         {desktop::kYes},
         {u"s21|s20"},
         u"",
         Text(12999, u"x")},
        {"nothing selected, whole-page option off: the message window, nothing saved",
         [this](dm::Program& apps) { BrowserInFront(apps, u""); },
         {},
         {},
         u"s7|s6",
         std::nullopt},
        {"nothing selected, whole-page option on: Yes saves the page",
         [this](dm::Program& apps) {
             BrowserInFront(apps, u"");
             program.state.frmMainAct.gblnWholePageMP3 = com::Variant(LONG{1});
             Script(kPdfWatchDouble, "GetBodyText=The whole page\n");
         },
         {desktop::kYes},
         {u"s4|s3"},
         u"",
         u"The whole page"},
        {"nothing selected, whole-page option on: No saves nothing",
         [this](dm::Program& apps) {
             BrowserInFront(apps, u"");
             program.state.frmMainAct.gblnWholePageMP3 = com::Variant(LONG{1});
         },
         {desktop::kNo},
         {u"s4|s3"},
         u"",
         std::nullopt},
        {"Windows 8 outside Firefox, option on: the information box, the page never offered",
         [this](dm::Program& apps) {
             BrowserInFront(apps, u"");
             program.state.modMain.gblnWindows8 = true;
             program.state.frmMainAct.gblnWholePageMP3 = com::Variant(LONG{1});
         },
         {},
         {u"s2|s1"},
         u"",
         std::nullopt},
        {"Windows 8 outside Firefox, option off: only the nothing-selected message",
         [this](dm::Program& apps) {
             BrowserInFront(apps, u"");
             program.state.modMain.gblnWindows8 = true;
         },
         {},
         {},
         u"s7|s6",
         std::nullopt},
        {"a window of neither browser",
         [](dm::Program& apps) {
             InFront(apps.CreateWindow(
                 {.className = u"Note", .title = u"notes", .rect = {0, 0, 9, 9}}));
         },
         {},
         {},
         u"s9|s8",
         std::nullopt,
         false},
        {"the PDF reader in front with the dictionary showing does nothing at all",
         [this](dm::Program& apps) {
             apps.CreateWindow({.className = u"Dict",
                                .title = u"Dictionary    ",
                                .style = win::WS_VISIBLE,
                                .rect = {0, 0, 9, 9}});
             PdfReaderInFront(apps);
         },
         {},
         {},
         u"",
         std::nullopt,
         false},
        {"a Word document in the browser with nothing selected: the information box only",
         [this](dm::Program& apps) {
             program.state.modMain.gstrOfficeText = u"left by an earlier request";
             program.state.frmMainAct.gblnWholePageMP3 = com::Variant(LONG{1});
             InFront(dm::BuildInternetExplorer(apps, u"Doc", {0, 0, 800, 600},
                                               dm::BrowserContent::WordDocument)
                         .frame);
         },
         {},
         {u"s2|s1"},
         u"",
         std::nullopt,
         false},
        {"in the selection mode the page's selection is saved, a Word document open or not",
         [this](dm::Program& apps) {
             program.state.modMain.glngSelectionKind = 2;
             program.state.modMain.gstrOfficeText = u"Kept by the selection hook";
             InFront(dm::BuildInternetExplorer(apps, u"Doc", {0, 0, 800, 600},
                                               dm::BrowserContent::WordDocument)
                         .frame);
         },
         {},
         {},
         u"",
         u"Kept by the selection hook",
         false},
    };
    auto& f = program.state.frmMainAct;
    auto& m = program.state.modMain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        dm::Program apps(u"iexplore.exe");
        dm::ResetMessageBoxes();
        program.UnloadMessageWindows();
        std::filesystem::remove(DoublesFolder() / (std::string(kHtmlDouble) + ".calls"));
        PageVoice(u"Streaming Kate");
        f.gblnWholePageMP3 = com::Variant(LONG{0});
        m.gblnWindows8 = false;
        m.glngSelectionKind = 0;
        m.gastrWords.clear();
        f.mhwndForeground = 0;  // only the command's own focus tick names the target
        c.arrange(apps);
        for (int answer : c.answers)
            dm::QueueMessageBoxAnswer(answer);
        const std::size_t spoken = Spoken().size();

        form_->VLToolbar_MP3();

        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Saved(spoken), c.saved);
        EXPECT_FALSE(f.blnMakingMP3);
        EXPECT_EQ(!HtmlCalls("getSelection").empty(), c.pageAsked);
    }
    EXPECT_FALSE(f.mobjController2) << "the PDF plug-in was never asked";
}

TEST_F(Mp3Saving, ReadingStopsAndSpeechComesBackOnBeforeTheSelectionIsTaken) {
    dm::Program apps(u"iexplore.exe");
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    PageVoice(u"Streaming Kate");
    // The last tick of the timer saw another window; the user has since clicked the browser.
    f.mhwndForeground = apps.CreateWindow({.className = u"Note", .rect = {0, 0, 9, 9}});
    const win::HWND browser = BrowserInFront(apps, u"Save these words");
    const auto callsSince = [&](std::size_t from) {
        const auto& calls = program.recordedSteps.calls();
        return std::vector<std::u16string>(calls.begin() + from, calls.end());
    };

    // Firefox handled through accessibility, under the pointer: nothing at all.
    m.gblnFirefoxByAccessibility = m.gblnOverFirefox = m.gblnHoverArmed = true;
    std::size_t before = program.recordedSteps.calls().size();
    form_->VLToolbar_MP3();
    EXPECT_TRUE(callsSince(before).empty());
    EXPECT_FALSE(m.gblnHoverArmed);
    EXPECT_TRUE(Spoken().empty());

    m.gblnFirefoxByAccessibility = m.gblnOverFirefox = false;
    m.gblnSpeechToggledOff = true;
    m.gblnLastPassRead = true;  // the toggle acts only after a pass that read
    m.glngLastCtrlState = 17;
    before = program.recordedSteps.calls().size();
    form_->VLToolbar_MP3();
    // The focus tick after the stop: leaving the window of the last Play resets the Play button.
    EXPECT_EQ(callsSince(before),
              (std::vector<std::u16string>{u"frmMainAct.access_StopAll",
                                           u"frmMainAct.SetPlayButtonState(False)"}));
    EXPECT_EQ(f.mhwndForeground, browser);
    EXPECT_EQ(Saved(0), u"Save these words") << "the browser's selection was saved";
    EXPECT_FALSE(m.gblnSpeechToggledOff) << "speech was switched back on";
    EXPECT_EQ(m.glngLastCtrlState, 0);
}

TEST_F(Mp3Saving, ASecondPressWhileTheFirstAsksDoesNothing) {
    dm::Program apps(u"iexplore.exe");
    PageVoice(u"Streaming Kate");
    BrowserInFront(apps, Text(13001));
    dm::QueueMessageBoxWait();
    int pressesDuringQuestion = 0;
    std::function<void()> pressAgain = [&] {
        if (dm::ShownMessageBoxes().empty()) {  // the question is not up yet
            win::PostClosure(win::CurrentThreadId(), pressAgain);
            return;
        }
        ++pressesDuringQuestion;
        form_->VLToolbar_MP3();
        EXPECT_TRUE(program.state.frmMainAct.blnMakingMP3);
        EXPECT_TRUE(dm::PressMessageBoxButton(desktop::kYes));
    };
    win::PostClosure(win::CurrentThreadId(), pressAgain);

    form_->VLToolbar_MP3();
    EXPECT_EQ(pressesDuringQuestion, 1);
    EXPECT_EQ(dm::ShownMessageBoxes().size(), 1u) << "the second press asked nothing";
    EXPECT_EQ(Spoken().size(), 1u) << "one request saved";
    EXPECT_FALSE(program.state.frmMainAct.blnMakingMP3);
}

TEST_F(Mp3Saving, WithoutAVoiceThatSavesNothingIsSavedAndThePageVoiceComesBack) {
    dm::Program apps(u"iexplore.exe");
    auto& m = program.state.modMain;
    BrowserInFront(apps, u"Save these words");
    // The page voice (Test Alice) has no streaming counterpart in safevoices.ini.
    PageVoice(u"Test Alice");
    m.glngVoiceID = 2;
    engine->Reset();

    form_->VLToolbar_MP3();
    EXPECT_TRUE(Spoken().empty());
    const auto calls = EngineCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], u"A.Voice=Test Bob") << "the voice in use before the switch is set again";
    EXPECT_EQ(m.glngVoiceID, 2);
    EXPECT_EQ(m.glngVoiceBeforeFallback, 0);
    EXPECT_FALSE(program.state.frmMainAct.blnMakingMP3);
}

TEST_F(Mp3Saving, AnErrorThatEscapesTheCommandLeavesItFree) {
    dm::Program apps(u"iexplore.exe");
    auto& m = program.state.modMain;
    BrowserInFront(apps, u"Save these words");
    PageVoice(u"Streaming Kate");
    // The engine cannot reach its server; the voice fallback that follows raises, as its
    // fallback voice is no number.
    ASSERT_EQ(engine->FailSpeak(static_cast<LONG>(0xE0040001)), S_OK);
    ASSERT_EQ(win::files::WriteAll(m.gstrDataFolder + u"\\fallback.ini",
                                   "[FallbackVoices]\r\n1=none\r\n"),
              ERROR_SUCCESS);
    logged.clear();

    form_->VLToolbar_MP3();
    EXPECT_FALSE(program.state.frmMainAct.blnMakingMP3);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().rfind(u"VLToolbar_MP3: error 13 ", 0), 0u)
        << text::ToUtf8(logged.back());

    // Free for the next press.
    ASSERT_EQ(engine->FailSpeak(0), S_OK);
    const std::size_t spoken = Spoken().size();
    form_->VLToolbar_MP3();
    EXPECT_EQ(Spoken().size(), spoken + 1);
}

TEST_F(Mp3Saving, PdfNavSetsTheBusyFlagAndThePdfWindowsTitle) {
    const struct {
        std::u16string url;
        bool busy;
        std::u16string title;
    } cases[] = {
        {u"On,No", true, std::u16string(frmMainAct::kNoPdfTitle)},
        {u"Off,Report - Reader", false, u"Report - Reader"},
        {u"Off,No", false, std::u16string(frmMainAct::kNoPdfTitle)},
        {u"Off,", false, std::u16string(frmMainAct::kNoPdfTitle)},
        {u"Downloading", false, std::u16string(frmMainAct::kNoPdfTitle)},  // no comma
        {u"On", true, std::u16string(frmMainAct::kNoPdfTitle)},
        {u"", false, std::u16string(frmMainAct::kNoPdfTitle)},
    };
    auto& f = program.state.frmMainAct;
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.url));
        f.blnMakingMP3 = !c.busy;
        f.PDFInternalName = u"before";
        form_->clsPdfEye_PDFNav(c.url);
        EXPECT_EQ(f.blnMakingMP3, c.busy);
        EXPECT_EQ(f.PDFInternalName, c.title);
    }

    // The monitor's own event reaches the handler.
    f.clsPdfEye = CreateObject<IDispatch>(CLSID_clsPdfWatch);
    form_->ListenToPdfEye();
    CallByName(f.clsPdfEye.get(), u"RaiseEvent", {com::Variant(LONG{1}), com::Variant(u"On,No")});
    EXPECT_TRUE(f.blnMakingMP3);
    form_->VLToolbar_MP3();
    EXPECT_TRUE(dm::ShownMessageBoxes().empty()) << "busy: the command does nothing";
    EXPECT_TRUE(Spoken().empty());
    CallByName(f.clsPdfEye.get(), u"RaiseEvent",
               {com::Variant(LONG{1}), com::Variant(u"Off,Report - Reader")});
    EXPECT_FALSE(f.blnMakingMP3);
    EXPECT_EQ(f.PDFInternalName, u"Report - Reader");
}

TEST_F(Mp3Saving, APdfRoundThatFailsStillEndsTheCommandAndGivesThePageVoiceBack) {
    dm::Program apps(u"AcroRd32.exe");
    auto& m = program.state.modMain;
    PdfReaderInFront(apps);
    m.glngVoiceID = 2;
    program.state.frmMainAct.gblnWholePageMP3 = com::Variant(LONG{1});
    // No settings bus on this machine: the plug-in cannot be told.
    ASSERT_EQ(com::RegisterServer(VLSPEAK4_BUS_MODULE, true), S_OK);
    engine->Reset();
    form_->tmrFocus_Timer();  // the running timer finds the reader in front

    EXPECT_EQ(form_->GetSelectionMP3(), frmMainAct::kPdfSavesMarker);
    const auto calls = EngineCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], u"A.Voice=Test Bob");
    EXPECT_EQ(m.glngVoiceBeforeFallback, 0);
    form_->VLToolbar_MP3();
    EXPECT_TRUE(dm::ShownMessageBoxes().empty()) << "the page of a PDF window is never offered";
    EXPECT_TRUE(Spoken().empty());
}

// A virtual clock that passes every wait at once and tells the test of each half-second pause
// before it passes.
class PauseWatchingClock final : public win::VirtualClock {
public:
    explicit PauseWatchingClock(std::function<void(win::Millis)> atPause)
        : VirtualClock(win::VirtualTime::AutoAdvance), atPause_(std::move(atPause)) {}
    bool SkipIdleTimeTo(win::TimePoint t) override {
        const auto length = std::chrono::duration_cast<win::Millis>(t - Now());
        if (atPause_ && length >= win::Millis(500)) atPause_(length);
        return VirtualClock::SkipIdleTimeTo(t);
    }
    void StopWatching() { atPause_ = nullptr; }

private:
    std::function<void(win::Millis)> atPause_;
};

TEST_F(Mp3Saving, ThePdfPlugInSavesBetweenTwoSettingsRoundsWithPausesBetween) {
    // Every value of one settings broadcast (frmMainAct::BroadcastSettings).
    constexpr std::size_t kRound = 13;
    bus_test::ReceiverProcess receiver;
    ASSERT_TRUE(receiver.ready());
    dm::Program apps(u"AcroRd32.exe");
    PdfReaderInFront(apps);
    form_->tmrFocus_Timer();  // the running timer finds the reader in front
    program.state.frmMainAct.MP3Voice = u"Streaming Kate";

    // At each pause: how long it is, and what the other process had heard by then (all that was
    // sent before it, waited for).
    std::vector<win::Millis> pauses;
    std::vector<std::size_t> heardAtPause;
    const std::size_t expectedBefore[] = {0, kRound, kRound + 1};
    auto clock = std::make_shared<PauseWatchingClock>([&](win::Millis length) {
        const std::size_t expected =
            pauses.size() < std::size(expectedBefore) ? expectedBefore[pauses.size()] : 0;
        receiver.ReadUntil([&](const auto& lines) { return lines.size() >= expected; });
        pauses.push_back(length);
        heardAtPause.push_back(receiver.lines().size());
    });
    win::SetClock(clock);

    EXPECT_EQ(form_->GetSelectionMP3(), frmMainAct::kPdfSavesMarker);
    clock->StopWatching();
    ASSERT_TRUE(
        receiver.ReadUntil([&](const auto& lines) { return lines.size() >= 2 * kRound + 1; }));

    EXPECT_EQ(pauses, (std::vector<win::Millis>(3, win::Millis(500))));
    EXPECT_EQ(heardAtPause, (std::vector<std::size_t>{0, kRound, kRound + 1}));
    const std::vector<std::string> heard = receiver.lines();
    ASSERT_EQ(heard.size(), 2 * kRound + 1);
    std::vector<std::string> first(heard.begin(), heard.begin() + kRound);
    std::vector<std::string> second(heard.begin() + kRound + 1, heard.end());
    EXPECT_EQ(heard[kRound], "1 OnSaveToMp3");
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second) << "the same settings twice";
    EXPECT_NE(std::find(first.begin(), first.end(), "1 OnVoiceChanged Streaming Kate"),
              first.end());
    EXPECT_EQ(receiver.Quit(), 0);
}

// A selection saved through the speech-server engine on the test speech server: the MP3 voice is
// the saving engine's for the whole save, a Stop during it reaches that engine, and the page
// voice comes back once the request returns.
class Mp3SavingEndToEnd : public ProgramTest {
protected:
    void TearDown() override {
        if (!form_) return;
        if (const auto& speech = program.state.frmMainAct.m_oSpeech) speech->Uninitialise();
        PassTimeAtOnce();  // over the unload's waits
        form_->Unload();
    }

    // The machine with the real speech service, the test speech server (which has the page
    // voice's streaming counterpart, id 205), and the main form as the dialog on the real clock
    // (the engine's exchanges take real time) with "American English" (id 1) as the page voice,
    // an Internet Explorer page whose selection is `selection` in front, and the save dialog
    // answered with `target`. False when the server cannot run here.
    bool StartSaving(const std::u16string& target) {
        std::string error;
        EXPECT_TRUE(run::SetUpMachine(run::DefaultMachineSetup(), &error)) << error;
        server_ = run::StartTestSpeechServer(&error);
        if (!server_) {
            skipReason_ = error;
            return false;
        }
        server_->SetVoices({{"eSpeak+English+(America)", "American"}});
        const std::u16string data = run::DataFolder();
        const std::string safe = win::files::ReadAll(data + u"\\safevoices.ini").value_or("") +
                                 "Streaming eSpeak English (America), 205, 1, 50, 100, 50\r\n";
        EXPECT_EQ(win::files::WriteAll(data + u"\\safevoices.ini", safe), ERROR_SUCCESS);
        const auto set = [&](std::u16string_view file, std::string_view section,
                             std::string_view key, std::string_view value) {
            EXPECT_TRUE(win::profile::WriteString(data + u"\\" + std::u16string(file), section, key,
                                                  value));
        };
        set(u"settings.ini", "DefaultSettings", "Voice", "American English");
        // Time enough for the server's synthesis on a busy machine (seconds).
        set(u"Config.ini", "config", "voicetimeout", "20");
        set(u"Config.ini", "config", "speechtimeout", "30");

        modMain::SetDataFolder(program);
        // Its start-up check's deferred unload is taken back: left pending, the first focus tick
        // while the save pumps would unload the form.
        form_ = DialogFormOnTheClockInUse();
        form_->InitSpeechEngine();
        EXPECT_EQ(program.state.modMain.glngVoiceID, 1)
            << (logged.empty() ? "" : text::ToUtf8(logged[0]));

        Script(kHtmlDouble, "getSelection=Save these few words\n");
        win::model::ActivateWindow(dm::BuildInternetExplorer(ie_, u"Page", {0, 0, 800, 600}).frame);
        desktop::model::QueueSaveFileAnswer(target);
        return true;
    }

    // How long the engine's events may take to reach this thread on the real clock: far beyond
    // what they need, however loaded the machine; waits end as soon as what they wait for is seen.
    static win::Deadline SettleDeadline() {
        return win::CurrentClock().Now() + std::chrono::seconds(30);
    }

    dm::Program ie_{u"iexplore.exe"};
    std::unique_ptr<vl::testing::TestSpeechServer> server_;
    std::string skipReason_;
    std::shared_ptr<frmMainAct> form_;
};

using Route = vl::testing::TestSpeechServer::Route;
using Fault = vl::testing::TestSpeechServer::Fault;

TEST_F(Mp3SavingEndToEnd, ASelectionIsSavedByTheServerVoiceAndThePageVoiceComesBack) {
    const std::u16string target =
        win::Machine::SpecialFolderPath(win::SpecialFolder::Music) + u"\\saved.mp3";
    if (!StartSaving(target)) GTEST_SKIP() << skipReason_;
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    server_->SetFault(Route::Mp3, Fault::SlowFirstBytes);

    // While the MP3 downloads: which voice is in use, whether the engine said it saves, and what
    // a Stop answers; then the download goes on.
    struct {
        std::int32_t voice = 0;
        bool saving = false;
        HRESULT stop = E_PENDING;
    } duringSave;
    const win::Deadline giveUp = SettleDeadline();
    std::function<void()> look = [&] {
        // Its -5 is still on the way: look again after what else is queued, until it is there.
        if (!m.gblnEngineSavingMp3 && win::CurrentClock().Now() < *giveUp) {
            win::PostClosure(win::CurrentThreadId(), look);
            return;
        }
        EXPECT_TRUE(server_->http().WaitForStalls(1));
        duringSave = {m.glngVoiceID, m.gblnEngineSavingMp3, f.m_oSpeech->Stop()};
        server_->http().ReleaseStalls();
    };
    win::PostClosure(win::CurrentThreadId(), look);

    form_->VLToolbar_MP3();
    // The word events and the engine's -4 may still be on their way from its thread.
    win::PumpUntil([&] { return !m.gblnEngineSavingMp3 && m.glngVoiceID == 1; }, SettleDeadline());

    EXPECT_EQ(duringSave.voice, 205);
    EXPECT_TRUE(duringSave.saving);
    EXPECT_EQ(duringSave.stop, S_OK) << "the saving engine is the one a Stop reaches";
    EXPECT_FALSE(m.gblnEngineSavingMp3) << "its -4 arrived";
    EXPECT_EQ(m.glngVoiceID, 1) << "the page voice is back";
    EXPECT_FALSE(f.blnMakingMP3);
    const auto speeches = server_->Speeches();
    ASSERT_EQ(speeches.size(), 1u);
    EXPECT_EQ(speeches[0].words, (std::vector<std::string>{"Save", "these", "few", "words"}));
    const auto saved = win::files::ReadAll(target);
    ASSERT_TRUE(saved);
    const auto decoded = audio::DecodeMp3(*saved);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(static_cast<long>(decoded->samples.size()), speeches[0].decodedSamples);
}

TEST_F(Mp3SavingEndToEnd, ASaveTheServerFailsStillGivesBackThePageVoice) {
    const std::u16string target =
        win::Machine::SpecialFolderPath(win::SpecialFolder::Music) + u"\\failed.mp3";
    if (!StartSaving(target)) GTEST_SKIP() << skipReason_;
    auto& m = program.state.modMain;
    m.gblnSpeechEnabled = true;
    // The MP3 cannot be fetched: the engine's failure calls for the voice fallback, which on its
    // own would keep the MP3 voice as the one to come back to.
    server_->SetFault(Route::Mp3, Fault::Status500);

    form_->VLToolbar_MP3();
    forms::DoEvents();

    EXPECT_FALSE(win::files::Exists(target));
    EXPECT_EQ(m.glngVoiceID, 1) << "the page voice, not the MP3 voice";
    EXPECT_EQ(m.glngVoiceBeforeFallback, 0);
    EXPECT_TRUE(m.gblnSpeechEnabled);
    EXPECT_FALSE(program.state.frmMainAct.blnMakingMP3);
}

}  // namespace
}  // namespace vl::app::testing
