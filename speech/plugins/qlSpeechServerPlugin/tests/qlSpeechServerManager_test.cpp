// The plug-in object against the test speech server on loopback: its voices, playback with word
// events at the bookmark times on the played clock, Stop and Pause, saving, and the server's
// misbehaviours.
#include "speech/plugins/qlSpeechServerPlugin/qlSpeechServerManager.h"

#include <gtest/gtest.h>

#include <future>

#include "platform/audio/mp3_decoder.h"
#include "platform/base/text.h"
#include "platform/com/creation.h"
#include "platform/com/error_info.h"
#include "platform/com/safearray.h"
#include "platform/desktop/common_dialogs.h"
#include "platform/testing/advance_until.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "speech/common/tests/ReadText.h"
#include "speech/plugins/qlECIPlugin/tests/EventRecorder.h"
#include "speech/plugins/qlSpeechServerPlugin/ProgressDisplay.h"
#include "speech/plugins/qlSpeechServerPlugin/SpeechServerErrors.h"
#include "speech/plugins/qlSpeechServerPlugin/tests/ServerTestSupport.h"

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
    HRESULT Start(const std::vector<std::string>& servers) {
        plugin = com::Make<qlSpeechServerManager>();
        EXPECT_EQ(plugin->Initialise(), S_OK);
        recorder.Connect(plugin->Identity());
        std::string config = "streaminglog=" + (folder / "stream.log").string() + "\r\n";
        for (std::size_t i = 0; i < servers.size(); ++i)
            config += "speechserver" + std::to_string(i + 1) + "=" + servers[i] + "\r\n";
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

    com::ScopedApartment apartment;
    com::ComPtr<qlSpeechServerManager> plugin;
    com::ComPtr<RecordingProgressDialog> progress;
    test::EventRecorder<_IqlSpeechServerManagerEvents> recorder;
    std::filesystem::path folder;
};

const std::vector<std::u16string> kText = {u"The ", u"quick ", u"brown ", u"fox ", u"jumps."};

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
    ASSERT_EQ(Speak(kText, 2, Settings(true, targetPath).get()), S_OK);
    EXPECT_EQ(recorder.Vtable(), (Events{{-5, -5}, {-4, -4}}));
    const auto speeches = server->Speeches();
    ASSERT_EQ(speeches.size(), 1u);
    const std::string saved = ReadFile(target);
    EXPECT_EQ(saved, speeches[0].mp3);
    const auto decoded = audio::DecodeMp3(saved);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(long(decoded->samples.size()), speeches[0].decodedSamples);
    EXPECT_FALSE(std::filesystem::exists(target.string() + ".~tmp"));

    const auto calls = progress->Calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls.front(), u"Show 0");
    EXPECT_EQ(calls[1], u"SetText Downloading the mp3 from the server. Please wait...\r\n");
    EXPECT_EQ(calls[calls.size() - 3], u"SetProgress 100");
    EXPECT_EQ(calls[calls.size() - 2], u"SetProgress 100");
    EXPECT_EQ(calls.back(), u"Close");
    EXPECT_NE(Log().find("\t\tFinished download event fired."), std::string::npos);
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
        EXPECT_FALSE(std::filesystem::exists(target.string() + ".~tmp")) << c.why;
        com::ErrorDetails error;
        com::TakeErrorInfo(error);
    }
}

TEST_F(SpeechServerPlugin, StallsTimeOutOnTheLayerClockAndNothingHangs) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    win::ScopedVirtualClock clock;
    const auto target = folder / "keep.mp3";
    const std::u16string targetPath = text::FromUtf8(target.string());
    ASSERT_EQ(win::files::WriteAll(targetPath, "precious"), ERROR_SUCCESS);
    struct Case {
        const char* why;
        Route route;
        Fault fault;
        bool save;
        HRESULT result;
    };
    const std::vector<Case> cases = {
        {"slow first bytes of the speech reply", Route::Speech, Fault::SlowFirstBytes, false,
         kRequestTimedOut},
        {"a stall in the middle of a saved MP3", Route::Mp3, Fault::StallMidBody, true,
         kCannotConnect},
        {"a stalled bookmark XML", Route::BookmarkXml, Fault::StallMidBody, false, kCannotConnect},
    };
    int stalls = 0;
    for (const auto& c : cases) {
        server->SetFault(c.route, c.fault);
        // Speak pumps this thread; the clock moves from another once the server stalls, until
        // Speak has returned.
        std::promise<void> spoken;
        auto done = spoken.get_future();
        auto advance = std::async(std::launch::async, [&] {
            if (server->http().WaitForStalls(stalls + 1))
                vl::testing::AdvanceUntilReady(*clock, win::Millis(30'000), done);
        });
        EXPECT_EQ(Speak(kText, 5, Settings(c.save, targetPath).get()), c.result) << c.why;
        spoken.set_value();
        advance.get();
        ++stalls;
        server->http().ReleaseStalls();
        server->SetFault(c.route, Fault::None);
        EXPECT_EQ(ReadFile(target), "precious") << c.why;
        com::ErrorDetails error;
        com::TakeErrorInfo(error);
    }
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

TEST_F(SpeechServerPlugin, AMalformedBookmarkXmlIsAnInvalidReplyAndNothingPlays) {
    VL_START_SPEECH_SERVER(server);
    ASSERT_EQ(Start({server->server()}), S_OK);
    server->SetFault(Route::BookmarkXml, Fault::MalformedXml);
    EXPECT_EQ(Speak(kText, 12), kInvalidResponse);
    win::PumpMessagesFor(win::Millis(20));
    EXPECT_TRUE(recorder.Vtable().empty());
}

}  // namespace
