// The plug-in object against the test speech server on loopback: its voices, playback with word
// events at the bookmark times on the played clock, Stop and Pause, saving, and the server's
// misbehaviours.
#include "speech/plugins/qlSpeechServerPlugin/qlSpeechServerManager.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <future>

#include "platform/audio/mp3_decoder.h"
#include "platform/base/text.h"
#include "platform/com/creation.h"
#include "platform/com/error_info.h"
#include "platform/com/safearray.h"
#include "platform/desktop/common_dialogs.h"
#include "platform/forms/form.h"
#include "platform/testing/advance_until.h"
#include "platform/testing/process_memory.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/unique_fd.h"
#include "speech/common/tests/ReadText.h"
#include "speech/plugins/qlECIPlugin/tests/EventRecorder.h"
#include "speech/plugins/qlSpeechServerPlugin/ProgressDisplay.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"
#include "speech/plugins/qlSpeechServerPlugin/tests/ServerTestSupport.h"
#include "speech/qlSpeechControlBase/ProgressDialogWindow.h"
#include "speech/qlSpeechControlBase/qlProgressDialog.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer keeps freed memory aside (256 MB by default) to catch late uses of it,
// and the kernel counts that as held. This program measures what its process holds while replies
// of any size come in, so it keeps only a little aside.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=8";
}
#endif

namespace {

using namespace vl;
using namespace vl::speech;
using speech::testing::ReadFile;
using speech::testing::ReadText;
using test::WordEvent;
using Events = std::vector<WordEvent>;
using Route = vl::testing::TestSpeechServer::Route;
using Fault = vl::testing::TestSpeechServer::Fault;

class SpeechServerPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::RegisterServer(QL_SPEECH_CONTROL_BASE_MODULE), S_OK);
        desktop::model::ResetSaveFileDialogs();
        progress = com::Make<RecordingProgressDialog>();
        SetProgressDisplayFactory([this](com::ComPtr<IqlProgressDialog>& out) {
            out = progress;
            return S_OK;
        });
        folder = win::Machine::Root() / "data";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        if (plugin) {
            plugin->Uninitialise();
        }
        SetProgressDisplayFactory(nullptr);
    }

    // The plug-in, initialised and configured with these servers; the configuration's answer.
    HRESULT Start(const std::vector<std::string>& servers, const std::string& moreLines = "") {
        plugin = com::Make<qlSpeechServerManager>();
        EXPECT_EQ(plugin->Initialise(), S_OK);
        recorder.Connect(plugin->Identity());
        std::string config = "streaminglog=" + (folder / "stream.log").string() + "\r\n";
        for (std::size_t i = 0; i < servers.size(); ++i)
            config += "speechserver" + std::to_string(i + 1) + "=" + servers[i] + "\r\n";
        config += moreLines;
        EXPECT_EQ(win::files::WriteAll(text::FromUtf8((folder / "config.ini").string()), config),
                  ERROR_SUCCESS);
        com::ComPtr<IqlConfigurationSettings> settings;
        EXPECT_EQ(com::CoCreate(CLSID_qlConfigurationSettings, settings), S_OK);
        settings->put_ConfigurationFile(
            com::Bstr(text::FromUtf8((folder / "config.ini").string())).get());
        return plugin->put_ConfigurationSettings(settings.get());
    }

    std::vector<std::u16string> VoiceNames() {
        com::Variant voices;
        EXPECT_EQ(plugin->get_Voices(&voices), S_OK);
        std::vector<std::u16string> names;
        const auto array = com::SafeArray::CopyOf(voices.parray);
        for (LONG i = 0; i < LONG(array.Count()); ++i) {
            com::Variant element;
            array.Get(i, element);
            com::ComPtr<IqlVoice> voice;
            element.pdispVal->QueryInterface(IID_IqlVoice, voice.put_void());
            names.push_back(ReadText(voice.get(), &IqlVoice::get_Name));
        }
        return names;
    }

    static com::Variant Words(const std::vector<std::u16string>& words) {
        return com::Variant(com::SafeArray::OfStrings(words));
    }
    static com::ComPtr<IqlSpeechSettings> Settings(bool save = false,
                                                   std::u16string_view file = u"") {
        com::ComPtr<IqlSpeechSettings> settings;
        EXPECT_EQ(com::CoCreate(CLSID_qlSpeechSettings, settings), S_OK);
        settings->put_BookmarksEnabled(VARIANT_TRUE);
        settings->put_SaveToMp3(save ? VARIANT_TRUE : VARIANT_FALSE);
        settings->put_Mp3File(com::Bstr(file).get());
        return settings;
    }
    HRESULT Speak(const std::vector<std::u16string>& words, LONG session,
                  IqlSpeechSettings* settings = nullptr) {
        const auto own = settings ? com::ComPtr<IqlSpeechSettings>(settings) : Settings();
        return plugin->Speak(Words(words), session, own.get());
    }
    // Pumps this thread's messages (the monitor's events come through them) until `event`.
    bool PumpUntilEvent(WordEvent event) {
        return win::PumpUntil(
            [&] {
                const auto all = recorder.Vtable();
                return std::find(all.begin(), all.end(), event) != all.end();
            },
            win::DeadlineAfter(win::Millis(20'000)));
    }
    std::string Log() const { return ReadFile(folder / "stream.log"); }
    // A file that a failed save must leave as it was: "keep.mp3", holding "precious".
    std::u16string KeptTarget() {
        const std::u16string path = text::FromUtf8((folder / "keep.mp3").string());
        EXPECT_EQ(win::files::WriteAll(path, "precious"), ERROR_SUCCESS);
        return path;
    }
    std::string KeptTargetText() const { return ReadFile(folder / "keep.mp3"); }

    com::ScopedApartment apartment;
    com::ComPtr<qlSpeechServerManager> plugin;
    com::ComPtr<RecordingProgressDialog> progress;
    test::EventRecorder<_IqlSpeechServerManagerEvents> recorder;
    std::filesystem::path folder;
};

const std::vector<std::u16string> kText = {u"The ", u"quick ", u"brown ", u"fox ", u"jumps."};

// The bytes of a request's text, as the plug-in bounds its MP3 by them.
std::size_t Utf8Bytes(const std::vector<std::u16string>& words) {
    std::size_t bytes = 0;
    for (const auto& word : words)
        bytes += text::ToUtf8(word).size();
    return bytes;
}

// What stands in a folder besides `kept`: the entries a save left behind (none but the
// target).
std::vector<std::string> OtherEntries(const std::filesystem::path& folder,
                                      const std::vector<std::string>& kept) {
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(kept.begin(), kept.end(), name) == kept.end()) others.push_back(name);
    }
    return others;
}

// The entries of `folder` besides `kept` once there are some: made by the time the server has
// sent what it stalls after, or soon after (`watch`, an inotify watch of the folder's IN_CREATE,
// tells each one made); none after 30 s without one.
std::vector<std::string> AwaitOtherEntries(int watch, const std::filesystem::path& folder,
                                           const std::vector<std::string>& kept) {
    for (int event = 0; event < 100; ++event) {
        if (auto others = OtherEntries(folder, kept); !others.empty()) return others;
        pollfd made{.fd = watch, .events = POLLIN, .revents = 0};
        if (::poll(&made, 1, 30'000) <= 0) break;
        alignas(inotify_event) char events[4096];
        if (::read(watch, events, sizeof events) < 0) break;
    }
    return {};
}

// What one request of the plug-in is in these tests: the voice list asked again, a Speak, or a
// Speak that saves.
enum class Asked { Voices, Speak, Save };

// A request against a server that misbehaves, and what it must answer.
struct FaultCase {
    const char* why;
    Route route;
    Fault fault;
    Asked asked;
    HRESULT result;
};

HRESULT Ask(qlSpeechServerManager& plugin, Asked asked, LONG session,
            const std::u16string& target) {
    if (asked == Asked::Voices) {
        com::Variant voices;
        return plugin.get_Voices(&voices);
    }
    com::ComPtr<IqlSpeechSettings> settings;
    EXPECT_EQ(com::CoCreate(CLSID_qlSpeechSettings, settings), S_OK);
    settings->put_BookmarksEnabled(VARIANT_TRUE);
    settings->put_SaveToMp3(asked == Asked::Save ? VARIANT_TRUE : VARIANT_FALSE);
    settings->put_Mp3File(com::Bstr(asked == Asked::Save ? target : u"").get());
    return plugin.Speak(com::Variant(com::SafeArray::OfStrings(kText)), session, settings.get());
}

Events SessionEvents(LONG session, LONG count) {
    Events events{{-2, session}};
    for (LONG i = 0; i < count; ++i)
        events.emplace_back(i, session);
    events.emplace_back(-1, session);
    return events;
}

TEST_F(SpeechServerPlugin, AnswersExactlyItsInterfaces) {
    plugin = com::Make<qlSpeechServerManager>();
    for (const IID& iid : kqlSpeechServerManagerInterfaces) {
        com::ComPtr<IUnknown> answer;
        EXPECT_EQ(plugin->QueryInterface(iid, answer.put_void()), S_OK);
    }
    com::ComPtr<IUnknown> none;
    EXPECT_EQ(plugin->QueryInterface(IID_IqlVoiceManager, none.put_void()), E_NOINTERFACE);
    const auto errors = plugin.As<ISupportErrorInfo>();
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IqlSpeechServerManager), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IqlSpeech), S_FALSE);
    plugin.reset();
}

TEST_F(SpeechServerPlugin, VoicesComeFromTheFirstServerThatAnswers) {
    VL_START_SPEECH_SERVER(server);
    auto dead = vl::testing::HttpServer::Start("127.0.0.1", 0, nullptr);
    const std::string deadServer = dead->authority();
    dead.reset();
    ASSERT_EQ(Start({deadServer, server->server()}), S_OK);
    EXPECT_EQ(plugin->server(), server->server());
    EXPECT_EQ(VoiceNames(), (std::vector<std::u16string>{u"Streaming Kate", u"Streaming Tom US"}));
    com::Variant voices;
    ASSERT_EQ(plugin->get_Voices(&voices), S_OK);
    com::Variant first;
    com::SafeArray::CopyOf(voices.parray).Get(0, first);
    const auto voice = com::ComPtr<IDispatch>(first.pdispVal).As<IqlVoice>();
    EXPECT_EQ(ReadText(voice.get(), &IqlVoice::get_VoiceType), u"qlSpeechServer");
    VARIANT_BOOL mp3 = VARIANT_FALSE;
    voice->get_SupportsSavingToMp3(&mp3);
    EXPECT_EQ(mp3, VARIANT_TRUE);

    // The voice goes to the server without its prefix, escaped.
    plugin->put_Voice(com::Bstr(u"Streaming Tom US").get());
    EXPECT_EQ(plugin->voiceName(), "Tom%20US");

    // Asked again, the voice list tells that the server has gone.
    server.reset();
    com::Variant again;
    EXPECT_EQ(plugin->get_Voices(&again), kCannotConnect);
}

TEST_F(SpeechServerPlugin, NoServerThatAnswersMeansNoVoicesAndItsError) {
    auto dead = vl::testing::HttpServer::Start("127.0.0.1", 0, nullptr);
    const std::string deadServer = dead->authority();
    dead.reset();
    EXPECT_EQ(Start({deadServer}), kCannotConnect);
    com::ErrorDetails error;
    ASSERT_TRUE(com::TakeErrorInfo(error));
    EXPECT_EQ(error.description, u"Cannot connect to a Quillon speech server.\r\n");
    EXPECT_EQ(Start({}), kCannotConnect);
}

TEST_F(SpeechServerPlugin, EveryWordEventComesWhenThePlayedClockReachesItsBookmark) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    plugin->put_Voice(com::Bstr(u"Streaming Kate").get());
    ASSERT_EQ(Speak(kText, 4), S_OK);
    ASSERT_TRUE(PumpUntilEvent({-1, 4}));
    EXPECT_EQ(recorder.Vtable(), SessionEvents(4, 5));
    EXPECT_EQ(recorder.Dispatch(), SessionEvents(4, 5));

    // Each word was fired when the played position was at its bookmark time (the log notes the
    // position of every word event).
    const auto speeches = server->Speeches();
    ASSERT_EQ(speeches.size(), 1u);
    EXPECT_EQ(speeches[0].voice, "Kate");
    const std::string log = Log();
    std::vector<long> positions;
    const std::string key = "Current position = ";
    for (auto at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
        positions.push_back(std::atol(log.c_str() + at + key.size()));
    ASSERT_EQ(positions.size(), speeches[0].marks.size());
    for (std::size_t i = 0; i < positions.size(); ++i)
        EXPECT_NEAR(positions[i], speeches[0].marks[i].time, 10) << "word " << i;
}

TEST_F(SpeechServerPlugin, StopMidStreamEndsTheSessionAndNothingOfItFollows) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    server->SetFault(Route::Mp3, Fault::StallMidBody);
    ASSERT_EQ(Speak(kText, 6), S_OK);
    ASSERT_TRUE(PumpUntilEvent({-2, 6}));
    ASSERT_TRUE(server->http().WaitForStalls(1));
    ASSERT_EQ(plugin->Stop(), S_OK);
    ASSERT_TRUE(PumpUntilEvent({-1, 6}));
    server->http().ReleaseStalls();
    win::PumpMessagesFor(win::Millis(50));
    const Events events = recorder.Vtable();
    EXPECT_EQ(events.back(), (WordEvent{-1, 6}));
    EXPECT_EQ(std::count(events.begin(), events.end(), WordEvent{-1, 6}), 1);

    // The next request is heard in full.
    server->SetFault(Route::Mp3, Fault::None);
    ASSERT_EQ(Speak(kText, 7), S_OK);
    ASSERT_TRUE(PumpUntilEvent({-1, 7}));
    const Events all = recorder.Vtable();
    EXPECT_EQ(Events(all.end() - 7, all.end()), SessionEvents(7, 5));
}

TEST_F(SpeechServerPlugin, PauseEndsTheSessionResumeGoesOnSilentlyAndANewSpeakIsHeard) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    server->SetFault(Route::Mp3, Fault::StallMidBody);
    ASSERT_EQ(Speak(kText, 8), S_OK);
    ASSERT_TRUE(server->http().WaitForStalls(1));
    ASSERT_EQ(plugin->Pause(), S_OK);
    ASSERT_TRUE(PumpUntilEvent({-1, 8}));
    const auto paused = recorder.Vtable().size();
    ASSERT_EQ(plugin->Pause(), S_OK);  // plays on from the last word, without events
    server->http().ReleaseStalls();
    win::PumpMessagesFor(win::Millis(50));
    EXPECT_EQ(recorder.Vtable().size(), paused);

    ASSERT_EQ(plugin->Pause(), S_OK);
    server->SetFault(Route::Mp3, Fault::None);
    ASSERT_EQ(Speak(kText, 9), S_OK);
    ASSERT_TRUE(PumpUntilEvent({-1, 9}));
    const Events all = recorder.Vtable();
    EXPECT_EQ(Events(all.end() - 7, all.end()), SessionEvents(9, 5));
}

TEST_F(SpeechServerPlugin, TwoHyphensAloneStartAndEndWithoutTheServer) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    const auto before = server->Requests().size();
    ASSERT_EQ(Speak({u"  --  "}, 3), S_OK);
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, -2}, {-1, -1}}));
    // Only the check that a server answers went out.
    EXPECT_EQ(server->Requests().size(), before + 1);
    EXPECT_EQ(qlSpeechServerManager::TrimBlanks("  a  b "), "a  b");
}

TEST_F(SpeechServerPlugin, SavingWritesTheServersMp3AndReportsItsProgress) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    const auto target = folder / "speech.mp3";
    const std::u16string targetPath = text::FromUtf8(target.string());
    auto kept = OtherEntries(folder, {});
    kept.push_back("speech.mp3");
    ASSERT_EQ(Speak(kText, 2, Settings(true, targetPath).get()), S_OK);
    EXPECT_EQ(recorder.Vtable(), (Events{{-5, -5}, {-4, -4}}));
    const auto speeches = server->Speeches();
    ASSERT_EQ(speeches.size(), 1u);
    const std::string saved = ReadFile(target);
    EXPECT_EQ(saved, speeches[0].mp3);
    const auto decoded = audio::DecodeMp3(saved);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(long(decoded->samples.size()), speeches[0].decodedSamples);
    EXPECT_EQ(OtherEntries(folder, kept), std::vector<std::string>{});

    const auto calls = progress->Calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls.front(), u"Show 0");
    EXPECT_EQ(calls[1], u"SetText Downloading the mp3 from the server. Please wait...\r\n");
    EXPECT_EQ(calls[calls.size() - 3], u"SetProgress 100");
    EXPECT_EQ(calls[calls.size() - 2], u"SetProgress 100");
    EXPECT_EQ(calls.back(), u"Close");
    // The save's own lines, then the request's, as for every request.
    const std::string log = Log();
    const auto saveStart = log.find("\t\tDownload mp3 from server  --   ");
    ASSERT_NE(saveStart, std::string::npos);
    const auto request = log.find("\t\tRequest >>>>>>", saveStart);
    const auto address = log.find("http://" + server->http().address() + "/speech/0.mp3", request);
    EXPECT_NE(address, std::string::npos);
    EXPECT_LT(address, log.find("To temp file "));
    EXPECT_NE(log.find("\t\tFinished download event fired."), std::string::npos);
}

// The speech control base's progress dialog, passing each call on and then writing down what
// its window shows: the window's contract is that it shows a change when the call returns. Show
// waits for the window, so that every later call finds it up.
class WatchedProgressDialog : public com::Object<com::Dual<IqlProgressDialog>,
                                                 com::SupportErrorInfoFor<IqlProgressDialog>> {
public:
    struct Seen {
        std::u16string call;   // "SetProgress 33"
        std::u16string shown;  // "<message> | 33%", "<message>" without the percentage
    };
    HRESULT Show(LONG lHandle) override {
        const HRESULT hr = dialog_->Show(lHandle);
        Window().WaitForWindow(win::DeadlineAfter(win::Millis(10'000)));
        return Note(u"Show", hr);
    }
    HRESULT SetProgress(LONG pVal) override {
        return Note(u"SetProgress " + text::U16(std::to_string(pVal)), dialog_->SetProgress(pVal));
    }
    HRESULT Close() override { return Note(u"Close", dialog_->Close()); }
    HRESULT SetText(BSTR bstrText) override { return Note(u"SetText", dialog_->SetText(bstrText)); }
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    static ProgressDialogWindow& Window() { return ProgressDialogWindow::Instance(); }
    HRESULT Note(std::u16string call, HRESULT hr) {
        std::u16string shown = u"no window";
        Window().WithForm([&](ProgressDialogForm& form) {
            shown = form.lblMessage->Caption();
            if (form.lblPercent->Visible()) shown += u" | " + form.lblPercent->Caption();
        });
        std::lock_guard lock(mutex_);
        seen_.push_back({std::move(call), std::move(shown)});
        return hr;
    }

    com::ComPtr<qlProgressDialog> dialog_ = com::Make<qlProgressDialog>();
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

TEST_F(SpeechServerPlugin, SavingShowsTheProgressDialogUntilTheMp3IsSaved) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    const auto target = folder / "shown.mp3";
    const std::u16string targetPath = text::FromUtf8(target.string());
    const auto watched = com::Make<WatchedProgressDialog>();
    SetProgressDisplayFactory([&](com::ComPtr<IqlProgressDialog>& out) {
        out = watched;
        return S_OK;
    });
    ASSERT_EQ(Speak(kText, 2, Settings(true, targetPath).get()), S_OK);
    const auto seen = watched->seen();
    ASSERT_GE(seen.size(), 5u);
    const std::u16string downloading = u"Downloading the mp3 from the server. Please wait...\r\n";
    EXPECT_EQ(seen.front().shown, u"Generating the mp3 file to download ....");
    EXPECT_EQ(seen[1].call, u"SetText");
    EXPECT_EQ(seen[1].shown, downloading);
    for (std::size_t i = 2; i + 1 < seen.size(); ++i) {
        const std::u16string percent =
            seen[i].call.substr(std::u16string_view(u"SetProgress ").size());
        EXPECT_EQ(seen[i].shown, downloading + u" | " + percent + u"%") << i;
    }
    EXPECT_EQ(seen[seen.size() - 2].call, u"SetProgress 100");
    EXPECT_EQ(seen.back().call, u"Close");
    EXPECT_EQ(seen.back().shown, u"no window");
    EXPECT_TRUE(ReadFile(target) == server->Speeches().back().mp3);

    // The dialog as the plug-in makes it, by its class: gone when Speak returns, saved or not.
    SetProgressDisplayFactory(nullptr);
    ASSERT_EQ(Speak(kText, 3, Settings(true, targetPath).get()), S_OK);
    EXPECT_FALSE(forms::FindForm(u"frmProgressDialog"));
    const std::string saved = ReadFile(target);
    EXPECT_TRUE(saved == server->Speeches().back().mp3);
    server->SetFault(Route::Mp3, Fault::Status500);
    EXPECT_EQ(Speak(kText, 4, Settings(true, targetPath).get()), kCannotConnect);
    EXPECT_FALSE(forms::FindForm(u"frmProgressDialog"));
    EXPECT_TRUE(ReadFile(target) == saved);
    com::ErrorDetails error;
    com::TakeErrorInfo(error);
}

TEST_F(SpeechServerPlugin, TheMp3OfNumbersAtTheSlowestRateAndAHighBitRateIsSavedAndPlayed) {
    VL_START_SPEECH_SERVER(server);
    // The server takes its time to speak so much.
    ASSERT_EQ(Start({server->server()}, "speechtimeout=60\r\n"), S_OK);
    server->SetBitRate(160);
    plugin->put_Speed(10);
    // Twenty numbers of seven digits: 160 bytes of text, more than two minutes of speech.
    std::vector<std::u16string> numbers;
    for (int i = 0; i < 20; ++i)
        numbers.push_back(text::FromUtf8(std::to_string(7'654'321 + i * 111'111) + " "));
    const std::size_t textBytes = Utf8Bytes(numbers);
    const auto target = folder / "numbers.mp3";
    ASSERT_EQ(Speak(numbers, 30, Settings(true, text::FromUtf8(target.string())).get()), S_OK);
    const auto speeches = server->Speeches();
    ASSERT_EQ(speeches.size(), 1u);
    EXPECT_EQ(speeches[0].speed, "10");
    const std::string& mp3 = speeches[0].mp3;
    EXPECT_GT(mp3.size(), (1u << 20) + textBytes * 4096) << "more than a MiB and 4 KiB a byte";
    EXPECT_EQ(ReadFile(target), mp3);

    // Played, its Content-Length is no reason to refuse it: the first word is heard.
    ASSERT_EQ(Speak(numbers, 31), S_OK);
    ASSERT_TRUE(PumpUntilEvent({0, 31}));
    ASSERT_EQ(plugin->Stop(), S_OK);
    ASSERT_TRUE(PumpUntilEvent({-1, 31}));
    EXPECT_EQ(Log().find("bytes, more than "), std::string::npos);
}

TEST_F(SpeechServerPlugin, ASaveWhoseProgressDialogCannotBeMadeSaysSoAndSavesNothing) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    SetProgressDisplayFactory([](com::ComPtr<IqlProgressDialog>&) { return REGDB_E_CLASSNOTREG; });
    const auto target = folder / "never.mp3";
    EXPECT_EQ(Speak(kText, 2, Settings(true, text::FromUtf8(target.string())).get()),
              REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(server->Speeches().empty());
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(recorder.Vtable(), (Events{{-5, -5}}));
}

TEST_F(SpeechServerPlugin, TheSaveDialogChoosesTheFileOrCancelsQuietly) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    // Cancelled: nothing after -5.
    ASSERT_EQ(Speak(kText, 1, Settings(true).get()), S_OK);
    EXPECT_EQ(recorder.Vtable(), (Events{{-5, -5}}));
    EXPECT_TRUE(server->Speeches().empty());

    // A typed name gets the extension, in the music folder.
    desktop::model::QueueSaveFileAnswer(u"talk");
    ASSERT_EQ(Speak(kText, 1, Settings(true).get()), S_OK);
    const std::u16string music = win::Machine::SpecialFolderPath(win::SpecialFolder::Music);
    EXPECT_TRUE(win::files::IsFile(win::JoinPath(music, u"talk.mp3")));
    const auto shown = desktop::model::ShownSaveFileDialogs();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].initialFolder, music);
    EXPECT_EQ(shown[1].filterName, u"Mp3 Files (*.mp3)");

    // A read-only choice is refused with its text, which is no failure.
    ASSERT_EQ(win::files::SetReadOnly(win::JoinPath(music, u"talk.mp3"), true), ERROR_SUCCESS);
    desktop::model::QueueSaveFileAnswer(u"talk.mp3");
    EXPECT_EQ(Speak(kText, 1, Settings(true).get()), kReadOnlyTarget);
    com::ErrorDetails error;
    ASSERT_TRUE(com::TakeErrorInfo(error));
    EXPECT_EQ(error.description, u"The file to overwrite is read only.\r\n");
}

TEST_F(SpeechServerPlugin, AFailedSaveLeavesTheTargetAsItWasAndSaysWhy) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    const auto target = folder / "keep.mp3";
    const std::u16string targetPath = text::FromUtf8(target.string());
    struct Case {
        const char* why;
        Route route;
        Fault fault;
        HRESULT result;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"a body cut short", Route::Mp3, Fault::TruncatedBody, kCannotConnect, false},
        {"a server error", Route::Mp3, Fault::Status500, kCannotConnect, false},
        {"408 from the media host", Route::Mp3, Fault::Status408, kRequestTimedOut, false},
        {"a busy server", Route::Speech, Fault::BusyReply, kServerBusy, false},
        {"a reply without an MP3", Route::Speech, Fault::MissingMp3Address, kInvalidResponse,
         false},
        {"a body that ends with the connection is whole", Route::Mp3, Fault::NoContentLength, S_OK,
         true},
    };
    ASSERT_EQ(win::files::WriteAll(targetPath, "precious"), ERROR_SUCCESS);
    const auto kept = OtherEntries(folder, {});
    for (const auto& c : cases) {
        ASSERT_EQ(win::files::WriteAll(targetPath, "precious"), ERROR_SUCCESS);
        server->SetFault(c.route, c.fault);
        EXPECT_EQ(Speak(kText, 5, Settings(true, targetPath).get()), c.result) << c.why;
        server->SetFault(c.route, Fault::None);
        const std::string now = ReadFile(target);
        if (c.saved)
            EXPECT_EQ(now, server->Speeches().back().mp3) << c.why;
        else
            EXPECT_EQ(now, "precious") << c.why;
        EXPECT_EQ(OtherEntries(folder, kept), std::vector<std::string>{}) << c.why;
        com::ErrorDetails error;
        com::TakeErrorInfo(error);
    }
}

// Saving into a folder other users may write in (mode 0777), where another user (nobody) has put
// a link to the user's private notes, or a file of its own, at the name the temporary file once
// had (the target's + ".~tmp"): the MP3 goes into a new file of the user's alone, under a name of
// its own, mode 0600 while it downloads, and replaces the target only once whole. Neither the
// notes nor nobody's file is written, the target is the user's own file, and nothing of the save
// is left beside it; a download cut short leaves the target as it was.
TEST_F(SpeechServerPlugin, ASaveBesideAnotherUsersFilesWritesOnlyANewFileOfTheUsersOwn) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    constexpr uid_t kNobody = 65534;
    const auto privateFolder = folder / "private";
    const auto shared = folder / "shared";
    std::filesystem::create_directories(privateFolder);
    std::filesystem::create_directories(shared);
    ::chmod(privateFolder.c_str(), 0700);
    ::chmod(shared.c_str(), 0777);
    const auto notes = privateFolder / "notes.txt";
    const auto target = shared / "speech.mp3";
    const std::u16string targetPath = text::FromUtf8(target.string());
    const auto oldTemporary = shared / "speech.mp3.~tmp";
    enum class Planted { LinkToNotes, FileOfTheirs };
    struct Case {
        const char* why;
        Planted planted;
        Fault fault;
        HRESULT result;
    };
    const Case cases[] = {
        {"nobody's link to the user's notes, the download stalled half way", Planted::LinkToNotes,
         Fault::StallMidBody, S_OK},
        {"nobody's own file, writable by the user", Planted::FileOfTheirs, Fault::None, S_OK},
        {"nobody's link, a download cut short", Planted::LinkToNotes, Fault::TruncatedBody,
         kCannotConnect},
    };
    LONG session = 40;
    int stalls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(win::files::WriteAll(text::FromUtf8(notes.string()), "the user's notes"),
                  ERROR_SUCCESS);
        ::chmod(notes.c_str(), 0600);
        ASSERT_EQ(win::files::WriteAll(targetPath, "precious"), ERROR_SUCCESS);
        std::filesystem::remove(oldTemporary);
        if (c.planted == Planted::LinkToNotes) {
            std::filesystem::create_symlink(notes, oldTemporary);
            ASSERT_EQ(::lchown(oldTemporary.c_str(), kNobody, kNobody), 0);
        } else {
            ASSERT_EQ(win::files::WriteAll(text::FromUtf8(oldTemporary.string()), ""),
                      ERROR_SUCCESS);
            ASSERT_EQ(::chown(oldTemporary.c_str(), kNobody, kNobody), 0);
            ::chmod(oldTemporary.c_str(), 0666);
        }
        const std::vector<std::string> kept = {"speech.mp3", "speech.mp3.~tmp"};
        const win::UniqueFd created(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
        ASSERT_TRUE(created && ::inotify_add_watch(created.get(), shared.c_str(), IN_CREATE) >= 0);
        server->SetFault(Route::Mp3, c.fault);
        // Half way through a stalled download, the file it goes into is new and the user's alone.
        auto watch = std::async(std::launch::async, [&] {
            if (c.fault != Fault::StallMidBody) return;
            EXPECT_TRUE(server->http().WaitForStalls(++stalls));
            const auto made = AwaitOtherEntries(created.get(), shared, kept);
            EXPECT_EQ(made.size(), 1u) << "the download's own file, and nothing else";
            for (const auto& name : made) {
                struct stat st {};
                EXPECT_EQ(::lstat((shared / name).c_str(), &st), 0) << name;
                EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
                EXPECT_EQ(st.st_uid, ::geteuid()) << name;
                EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
            }
            EXPECT_TRUE(ReadFile(target) == "precious") << "replaced before the MP3 was whole";
            server->http().ReleaseStalls();
        });
        EXPECT_EQ(Speak(kText, ++session, Settings(true, targetPath).get()), c.result);
        watch.get();
        server->SetFault(Route::Mp3, Fault::None);
        com::ErrorDetails error;
        com::TakeErrorInfo(error);

        EXPECT_TRUE(ReadFile(notes) == "the user's notes") << "the notes were written";
        struct stat planted {};
        ASSERT_EQ(::lstat(oldTemporary.c_str(), &planted), 0) << "nobody's entry was moved";
        EXPECT_EQ(planted.st_uid, kNobody);
        if (c.planted == Planted::FileOfTheirs) {
            EXPECT_TRUE(ReadFile(oldTemporary).empty()) << "nobody's file was written";
        }
        EXPECT_EQ(OtherEntries(shared, kept), std::vector<std::string>{}) << "left behind";
        struct stat saved {};
        ASSERT_EQ(::lstat(target.c_str(), &saved), 0);
        EXPECT_TRUE(S_ISREG(saved.st_mode));
        EXPECT_EQ(saved.st_uid, ::geteuid());
        EXPECT_EQ(saved.st_mode & 022, 0u) << "others may change the saved MP3";
        if (c.result == S_OK) {
            EXPECT_TRUE(ReadFile(target) == server->Speeches().back().mp3);
        } else {
            EXPECT_TRUE(ReadFile(target) == "precious") << "the failed save changed the target";
        }
    }
}

TEST_F(SpeechServerPlugin, StalledOrTricklingRepliesEndWithinTheirTimeOutSettings) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    win::ScopedVirtualClock clock;
    const std::u16string targetPath = KeptTarget();
    // The configuration's time-outs (2 s for the voice list, 6 s for speech) bound each whole
    // request; a media reply may take the time of its size limit at 16 KiB/s on top.
    const win::Millis voice{2'000}, speech{6'000};
    const win::Millis xml{MediaDeadline(6'000, BookmarkXmlLimit(kText.size()))};
    const win::Millis mp3{MediaDeadline(6'000, Mp3Limit(Utf8Bytes(kText)))};
    struct Case {
        const char* why;
        Route route;
        Fault fault;
        Asked asked;
        HRESULT result;
        win::Millis deadline;
    };
    const std::vector<Case> cases = {
        {"slow first bytes of the voice list", Route::VoiceList, Fault::SlowFirstBytes,
         Asked::Voices, kRequestTimedOut, voice},
        {"slow first bytes of the speech reply", Route::Speech, Fault::SlowFirstBytes, Asked::Speak,
         kRequestTimedOut, speech},
        {"a stall in the middle of a saved MP3", Route::Mp3, Fault::StallMidBody, Asked::Save,
         kCannotConnect, mp3},
        {"a stalled bookmark XML", Route::BookmarkXml, Fault::StallMidBody, Asked::Speak,
         kCannotConnect, xml},
        {"a trickling voice list", Route::VoiceList, Fault::Trickle, Asked::Voices,
         kRequestTimedOut, voice},
        {"a trickling speech reply", Route::Speech, Fault::Trickle, Asked::Speak, kRequestTimedOut,
         speech},
        {"a trickling bookmark XML", Route::BookmarkXml, Fault::Trickle, Asked::Speak,
         kCannotConnect, xml},
        {"a trickling MP3 saved", Route::Mp3, Fault::Trickle, Asked::Save, kCannotConnect, mp3},
    };
    // A stall: the clock moves 1 s at a time, and the 30 s receive time-out ends what the
    // deadline has not. A trickle: the clock moves 1 s after each byte the server sent, so no wait
    // without progress ever passes and only the deadline ends it. Either way the clock stops at
    // the latest moment the request may end (the request before the failing one, the speech
    // request before its media, may come on top), and the request must end there by itself.
    const win::Millis step{1'000};
    int stalls = 0, trickles = 0;
    for (const auto& c : cases) {
        const bool trickling = c.fault == Fault::Trickle;
        const win::Millis before = c.route == Route::VoiceList ? win::Millis(0) : speech;
        const win::Millis latest =
            before + (trickling ? c.deadline : std::min(c.deadline, win::Millis(30'000)));
        server->SetFault(c.route, c.fault);
        // The request pumps this thread; the clock moves from another once the server stalls
        // or trickles, until the request has returned.
        std::promise<void> answered;
        auto done = answered.get_future();
        const auto start = win::Now();
        auto advance = std::async(std::launch::async, [&] {
            const bool started = trickling ? server->WaitForTrickles(++trickles)
                                           : server->http().WaitForStalls(++stalls);
            EXPECT_TRUE(started) << c.why << ": the server did not misbehave";
            std::uint64_t seen = 0;
            const auto byteCame = [&] {
                const auto written = server->TrickledBytes();
                if (written <= seen) return false;
                seen = written;
                return true;
            };
            EXPECT_TRUE(vl::testing::AdvanceWithin(
                *clock, step, start + latest, done,
                trickling && started ? std::function<bool()>(byteCame) : std::function<bool()>()))
                << c.why << ": still waiting at the latest moment it may end";
        });
        EXPECT_EQ(Ask(*plugin, c.asked, 5, targetPath), c.result) << c.why;
        const auto took = win::Now() - start;
        answered.set_value();
        advance.get();
        server->http().ReleaseStalls();
        server->SetFault(c.route, Fault::None);
        EXPECT_LE(took, latest) << c.why;
        if (trickling) {
            EXPECT_GE(took, c.deadline) << c.why;
        }
        EXPECT_EQ(KeptTargetText(), "precious") << c.why;
        com::ErrorDetails error;
        com::TakeErrorInfo(error);
    }
    EXPECT_NE(Log().find("timed out"), std::string::npos);
}

TEST_F(SpeechServerPlugin, AnMp3CutShortPlaysWhatCameAndEndsTheSession) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    server->SetFault(Route::Mp3, Fault::TruncatedBody);
    ASSERT_EQ(Speak(kText, 11), S_OK);
    ASSERT_TRUE(PumpUntilEvent({-1, 11}));
    const Events events = recorder.Vtable();
    EXPECT_EQ(events.front(), (WordEvent{-2, 11}));
    EXPECT_EQ(events.back(), (WordEvent{-1, 11}));
    EXPECT_LT(events.size(), 7u);  // the later words were never heard
}

TEST_F(SpeechServerPlugin, BookmarksThatCannotBeReadOrAreNotTheRequestsHaveNoEvent) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    struct Case {
        const char* why;
        Fault fault;
        std::vector<LONG> words;  // the word events between -2 and -1
        std::string logged;
    };
    const Case cases[] = {
        {"a partly broken document: words 1 and 2 have no time that can be read, word 4's "
         "element is cut off; the words are spoken all the same",
         Fault::MalformedXml,
         {0, 3},
         "\t\tUnreadable <<<<<< 3 bookmark elements passed over"},
        {"after each mark one of the next session, words 5 and up, -1, 2^32 + the word and "
         "session 2^32 + the request's: none ends the session early or comes after its end",
         Fault::ForeignMarks,
         {0, 1, 2, 3, 4},
         "\t\tIgnored <<<<<< 25 bookmarks not of this request, the first "},
    };
    LONG session = 12;
    for (const Case& c : cases) {
        server->SetFault(Route::BookmarkXml, c.fault);
        const auto before = recorder.Vtable().size();
        ASSERT_EQ(Speak(kText, ++session), S_OK) << c.why;
        ASSERT_TRUE(PumpUntilEvent({-1, session})) << c.why;
        win::PumpMessagesFor(win::Millis(20));
        Events expected{{-2, session}};
        for (const LONG word : c.words)
            expected.emplace_back(word, session);
        expected.emplace_back(-1, session);
        const Events all = recorder.Vtable();
        EXPECT_EQ(Events(all.begin() + std::ptrdiff_t(before), all.end()), expected) << c.why;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.why;
    }
}

TEST_F(SpeechServerPlugin, WordsAndNamesOutsideTheAnsiCodePageArriveWhole) {
    VL_START_SPEECH_SERVER(server);
    server->SetVoices({{"\u6771\u4eac+Kate", "Japanese"}, {"Zo\xEB", "Latin+1"}});
    ASSERT_EQ(Start({server->server()}), S_OK);
    // A name in UTF-8 is read as such; one that is not UTF-8 as Windows-1252.
    EXPECT_EQ(VoiceNames(),
              (std::vector<std::u16string>{u"Streaming \u6771\u4eac Kate", u"Streaming Zo\u00eb"}));
    plugin->put_Voice(com::Bstr(u"Streaming \u6771\u4eac Kate").get());
    const auto settings = Settings();
    settings->put_SitesID(com::Bstr(u"\u0441\u0430\u0439\u0442 7").get());
    ASSERT_EQ(Speak({u"\u041f\u0440\u0438\u0432\u0435\u0442 ", u"\u6771\u4eac ", u"caf\u00e9 ",
                     u"\U0001F600"},
                    15, settings.get()),
              S_OK);
    ASSERT_TRUE(PumpUntilEvent({-1, 15}));
    const auto speeches = server->Speeches();
    ASSERT_EQ(speeches.size(), 1u);
    EXPECT_EQ(speeches[0].voice, "\u6771\u4eac Kate");
    EXPECT_EQ(speeches[0].site, "\u0441\u0430\u0439\u0442 7");
    EXPECT_EQ(speeches[0].words,
              (std::vector<std::string>{"\u041f\u0440\u0438\u0432\u0435\u0442 ", "\u6771\u4eac ",
                                        "caf\u00e9 ", "\U0001F600"}));
    // Text of the ANSI code page goes as the same UTF-8 bytes as ever.
    std::string form;
    for (const auto& request : server->Requests())
        if (request.target == "/SpeechNAServer/index.html") form = request.body;
    EXPECT_NE(form.find("caf%C3%A9%20"), std::string::npos) << form;
}

TEST_F(SpeechServerPlugin, EndlessAndOversizedRepliesEndAtTheirLimitsWithMemoryFlat) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    const std::u16string targetPath = KeptTarget();
    const auto kept = OtherEntries(folder, {});
    // Every request against a reply that never ends and one announced at a terabyte: too long
    // is an invalid reply, except for the MP3 that plays, which plays up to its limit (the
    // words come, then the end) or, announced too long, is not opened.
    struct Request {
        const char* what;
        Route route;
        Asked asked;
    };
    const Request requests[] = {
        {"the voice list", Route::VoiceList, Asked::Voices},
        {"the speech reply", Route::Speech, Asked::Speak},
        {"the bookmark XML", Route::BookmarkXml, Asked::Speak},
        {"the MP3 played", Route::Mp3, Asked::Speak},
        {"the MP3 saved", Route::Mp3, Asked::Save},
    };
    ASSERT_TRUE(vl::testing::ResetOwnPeakMemory());
    const auto before = vl::testing::ReadOwnMemory();
    ASSERT_TRUE(before);
    LONG session = 20;
    for (const Fault fault : {Fault::Endless, Fault::OversizedLength}) {
        for (const Request& r : requests) {
            const std::string why =
                std::string(r.what) + (fault == Fault::Endless ? ", endless" : ", a terabyte");
            const bool played = r.route == Route::Mp3 && r.asked == Asked::Speak;
            const HRESULT expected = !played                   ? kInvalidResponse
                                     : fault == Fault::Endless ? S_OK
                                                               : kCannotConnect;
            server->SetFault(r.route, fault);
            ++session;
            EXPECT_EQ(Ask(*plugin, r.asked, session, targetPath), expected) << why;
            if (expected == S_OK) {
                ASSERT_TRUE(PumpUntilEvent({-1, session})) << why;
                const Events all = recorder.Vtable();
                EXPECT_EQ(Events(all.end() - 7, all.end()), SessionEvents(session, 5)) << why;
            }
            server->SetFault(r.route, Fault::None);
            EXPECT_EQ(KeptTargetText(), "precious") << why;
            EXPECT_EQ(OtherEntries(folder, kept), std::vector<std::string>{}) << why;
            com::ErrorDetails error;
            com::TakeErrorInfo(error);
        }
    }
    const auto after = vl::testing::ReadOwnMemory();
    ASSERT_TRUE(after);
    // What the process may hold beyond the replies' limits, and the MP3 that plays, held whole
    // up to its limit: its buffer grows by doubling, so an old and a new copy meet, and the
    // sanitizer keeps freed copies aside a while.
    EXPECT_LT(after->peakResident,
              before->resident + 64 * 1024 * 1024 + 4 * Mp3Limit(Utf8Bytes(kText)));
    const std::string log = Log();
    for (const char* line :
         {"bytes, more than ", "the reply is longer than ", "the MP3 is longer than "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace
