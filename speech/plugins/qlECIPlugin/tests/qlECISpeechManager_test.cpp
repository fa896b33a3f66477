// The plug-in against a stand-in engine library that records every call: what it asks of the
// engine, in which order, and which events it fires.
#include "speech/plugins/qlECIPlugin/qlECISpeechManager.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "speech/common/SpeechPlugins.h"
#include "speech/common/tests/VoiceRecords.h"
#include "speech/plugins/qlECIPlugin/tests/EventRecorder.h"

namespace {

using namespace vl;
using com::Bstr;
using com::ComPtr;
namespace reg = win::registry;
using Events = std::vector<std::pair<LONG, LONG>>;

// The stand-in's controls, from the same loaded copy the plug-in uses.
struct FakeEngine {
    const char* (*log)();  // taken: the next look starts empty
    void (*fresh)();       // as loaded, whatever an earlier test of the process left
    void (*reset)(int openFails, const int* refused, int refusedCount, int deliverLimit);
    // Acts on the instance that spoke last; once that one is halted or closed there is nothing
    // left to report.
    void (*deliverRest)();
    // Calls the plug-in's callback directly on the test's thread, with the session registered for
    // the last speech, and leaves the waiting markers as they are.
    void (*notify)(int message, int32_t parameter);
    // Returns how often the engine was asked whether it speaks since the previous call, and starts
    // the count again from zero.
    int (*neverSilent)(int on);

    static FakeEngine Load() {
        // The handle is not closed, so the library and its state outlive each test; this is why
        // SetUp calls fresh().
        void* library = dlopen(QL_ECI_FAKE_ENGINE, RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(library, nullptr) << dlerror();
        FakeEngine f{};
        f.log = reinterpret_cast<decltype(f.log)>(dlsym(library, "fake_eci_log"));
        f.fresh = reinterpret_cast<decltype(f.fresh)>(dlsym(library, "fake_eci_fresh"));
        f.reset = reinterpret_cast<decltype(f.reset)>(dlsym(library, "fake_eci_reset"));
        f.deliverRest =
            reinterpret_cast<decltype(f.deliverRest)>(dlsym(library, "fake_eci_deliver_rest"));
        f.notify = reinterpret_cast<decltype(f.notify)>(dlsym(library, "fake_eci_notify"));
        f.neverSilent =
            reinterpret_cast<decltype(f.neverSilent)>(dlsym(library, "fake_eci_never_silent"));
        return f;
    }
};

// Must run before the plug-in is created, because the library is loaded in FinalConstruct and a
// later change does not reach an existing object.
void InstallEngine(const char* path) {
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, eci::kInstallKey, eci::kInstallValue,
                               win::FromHostPath(path)),
              ERROR_SUCCESS);
}

// A settings record of the speech service, with bookmarks as asked.
ComPtr<IqlSpeechSettings> Settings(bool bookmarks, bool saveToMp3 = false) {
    ComPtr<IqlSpeechSettings> settings;
    EXPECT_EQ(com::CoCreate(CLSID_qlSpeechSettings, settings), S_OK);
    settings->put_BookmarksEnabled(bookmarks ? VARIANT_TRUE : VARIANT_FALSE);
    settings->put_SaveToMp3(saveToMp3 ? VARIANT_TRUE : VARIANT_FALSE);
    return settings;
}

com::Variant Words(const std::vector<std::u16string>& words) {
    return com::Variant(com::SafeArray::OfStrings(words));
}

// A configuration settings record whose locale is the given text.
class LocaleSettings final : public com::Object<com::Dual<IqlConfigurationSettings>> {
public:
    // The plug-in asks a settings record only for its locale, so the other getters can answer
    // E_NOTIMPL.
    explicit LocaleSettings(std::u16string locale) : locale_(std::move(locale)) {}
    HRESULT put_ConfigurationFile(BSTR) override { return S_OK; }
    HRESULT get_SpeechServers(VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_StreamingLogFile(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_ValidPronunciationChars(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Locale(BSTR* locale) override {
        // Lets a test check that the plug-in hands the getter's own error back to its caller.
        if (failing_) return E_ACCESSDENIED;
        return Bstr(locale_).CopyTo(locale);
    }
    HRESULT get_VoiceTimeout(LONG*) override { return E_NOTIMPL; }
    HRESULT get_SpeechTimeout(LONG*) override { return E_NOTIMPL; }
    HRESULT get_BlankChars(BSTR*) override { return E_NOTIMPL; }
    bool failing_ = false;

private:
    std::u16string locale_;
};

class qlECIPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(com::RegisterServer(QL_SPEECH_CONTROL_BASE_MODULE), S_OK);
        ASSERT_EQ(com::RegisterServer(QL_ECI_PLUGIN_MODULE), S_OK);
        InstallEngine(QL_ECI_FAKE_ENGINE);
        fake = FakeEngine::Load();
        // Has to come before Initialise, which opens the first instance: the instance numbers in
        // the expected logs count from #1.
        fake.fresh();
        ASSERT_EQ(com::CoCreate(CLSID_qlECISpeechManager, speech), S_OK);
        ASSERT_EQ(speech->QueryInterface(IID_IqlVoiceManagerForPlugins, voices.put_void()), S_OK);
        recorder.Connect(voices.get());
        ASSERT_EQ(speech->Initialise(), S_OK);
    }
    void TearDown() override {
        // Besides closing the engine instance, this drops the reference that the process-wide
        // current object holds, which would otherwise keep the plug-in alive into the next test.
        // The pointer is null when SetUp failed before creating it.
        if (speech) speech->Uninitialise();
    }
    // What the engine was asked since the last look.
    std::string Log() { return fake.log(); }
    // Speech reports this many markers at once; the rest wait.
    void Limit(int markers) { fake.reset(0, nullptr, 0, markers); }

    // Declared first so that it is destroyed last, after the COM pointers and the recorder below
    // have released their objects.
    com::ScopedApartment apartment;
    FakeEngine fake{};
    ComPtr<IqlSpeech> speech;
    ComPtr<IqlVoiceManagerForPlugins> voices;
    test::EventRecorder<_IqlECISpeechManagerEvents> recorder;
};

// A plain TEST, because the fixture would install an engine before the first check.
TEST(qlECIPlugin, CannotBeCreatedWithoutAnInstalledEngine) {
    com::ScopedApartment apartment;
    ASSERT_EQ(com::RegisterServer(QL_ECI_PLUGIN_MODULE), S_OK);
    // Win32 error codes wrapped as HRESULTs: 0x7E is 126, module not found, and 0x7F is 127,
    // procedure not found.
    constexpr HRESULT kModuleNotFound = HRESULT(0x8007007Eu);
    constexpr HRESULT kProcedureNotFound = HRESULT(0x8007007Fu);
    ComPtr<IqlSpeech> speech;
    EXPECT_EQ(com::CoCreate(CLSID_qlECISpeechManager, speech), kModuleNotFound);
    InstallEngine("/nonexistent/eci.so");
    EXPECT_EQ(com::CoCreate(CLSID_qlECISpeechManager, speech), kModuleNotFound);
    InstallEngine(QL_SPEECH_CONTROL_BASE_MODULE);  // a library, but not the engine
    EXPECT_EQ(com::CoCreate(CLSID_qlECISpeechManager, speech), kProcedureNotFound);
    InstallEngine(QL_ECI_FAKE_ENGINE);
    EXPECT_EQ(com::CoCreate(CLSID_qlECISpeechManager, speech), S_OK);
}

TEST_F(qlECIPluginTest, RegistersItsClassAndItsEngineEntry) {
    EXPECT_EQ(reg::ReadString(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey, u"ECI"),
              u"{AF4FE027-AC99-4660-B0C8-E6C3EFDE09C7}");
    for (const char16_t* progId :
         {u"QlECIPlugin.qlECISpeechManager.1", u"QlECIPlugin.qlECISpeechManager"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_qlECISpeechManager);
    }
    for (const IID* iid :
         {&IID_IqlECISpeechManager, &IID_IDispatch, &IID_IqlSpeech, &IID_IqlVoiceManagerForPlugins,
          &IID_IqlPluginConfig, &IID_ISupportErrorInfo, &IID_IConnectionPointContainer}) {
        ComPtr<IUnknown> found;
        EXPECT_EQ(speech->QueryInterface(*iid, found.put_void()), S_OK) << guid::Format(*iid);
    }
    ComPtr<IUnknown> absent;
    // IqlVTBLSpeechEvents is an interface the plug-in calls on its listeners. It is offered as a
    // connection point, not implemented by the object itself.
    EXPECT_EQ(speech->QueryInterface(IID_IqlVoiceManager, absent.put_void()), E_NOINTERFACE);
    EXPECT_EQ(speech->QueryInterface(IID_IqlVTBLSpeechEvents, absent.put_void()), E_NOINTERFACE);
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(speech->QueryInterface(IID_ISupportErrorInfo, errors.put_void()), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IqlECISpeechManager), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IqlSpeech), S_FALSE);
}

TEST_F(qlECIPluginTest, OffersTheEightPresetsUnderTheEnginesNames) {
    com::Variant list;
    ASSERT_EQ(voices->get_Voices(&list), S_OK);
    ASSERT_EQ(list.vt, VT_ARRAY | VT_DISPATCH);
    // Initialise uses its running count as the array index, so preset 1 lies in element 0 and
    // preset 8 in element 7.
    EXPECT_EQ(com::SafeArray::CopyOf(list.parray).LowerBound(), 0);
    const auto records = speech::testing::VoiceRecordsOf(list);
    ASSERT_EQ(records.size(), 8u);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The engine's ANSI names, converted.
        EXPECT_EQ(records[i].name, u"Preset \u00E9" + std::u16string(1, char16_t(u'1' + i)));
        EXPECT_EQ(records[i].type, u"qlECI");
        EXPECT_EQ(records[i].id, -1);
        EXPECT_EQ(records[i].savesToMp3, VARIANT_FALSE);
    }
    EXPECT_EQ(voices->get_Voices(nullptr), E_POINTER);
}

TEST_F(qlECIPluginTest, EachRequestRunsOnAFreshInstanceWithAMarkerBeforeEveryWord) {
    // The choice is stored as well as sent to #1, so Speak can apply preset 3 again to the new
    // instance #2.
    ASSERT_EQ(voices->put_Voice(Bstr(u"Preset \u00E93").get()), S_OK);
    Log();
    // Words that bring no blank of their own get one; those that do are kept as they are.
    ASSERT_EQ(
        speech->Speak(Words({u"Hello", u"", u"caf\u00E9 ", u"done"}), 7, Settings(true).get()),
        S_OK);
    EXPECT_EQ(Log(),
              "halt #1\n"
              "close #1\n"
              "open -> #2\n"
              "usePreset #2 3 0\n"
              "voiceSetting #2 0 7 80\n"
              "voiceSetting #2 0 6 0\n"
              "voiceSetting #2 0 2 0\n"
              "setting #2 9 0x10001\n"
              "addMarker #2 -2\n"
              "addMarker #2 0\n"
              "appendText #2 [Hello]\n"
              "addMarker #2 1\n"
              "appendText #2 null\n"
              "appendText #2 [ ]\n"
              "addMarker #2 2\n"
              "appendText #2 [caf\xE9 ]\n"
              "addMarker #2 3\n"
              "appendText #2 [done]\n"
              "addMarker #2 -1\n"
              "setNotify #2 7\n"
              "speakInput #2\n");
    // The empty word still has its event, so a word number stays the index into the caller's
    // array.
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 7}, {0, 7}, {1, 7}, {2, 7}, {3, 7}, {-1, 7}}));
    EXPECT_EQ(recorder.Dispatch(), recorder.Vtable());
}

TEST_F(qlECIPluginTest, WithoutBookmarksOnlyTheStartAndTheEndAreReported) {
    ASSERT_EQ(speech->Speak(Words({u"One", u"two"}), 3, Settings(false).get()), S_OK);
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 3}, {-1, 3}}));
    // An empty word list still queues the two outer markers. The Stop at the start of this request
    // adds no second end for session 3, whose own end event has already cleared started_.
    ASSERT_EQ(speech->Speak(Words({}), 4, Settings(true).get()), S_OK);
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 3}, {-1, 3}, {-2, 4}, {-1, 4}}));
}

TEST_F(qlECIPluginTest, SpeedVolumeAndPitchAreCappedAndSentOrLeftForTheNextRequest) {
    Log();
    voices->put_Speed(150);
    voices->put_Volume(-5);
    voices->put_Pitch(30);
    // 150 is capped to 100. The volume of -5 is stored as -1, unset, and nothing is sent for it.
    EXPECT_EQ(Log(), "voiceSetting #1 0 6 100\nvoiceSetting #1 0 2 30\n");
    voices->put_Speed(-5);
    EXPECT_EQ(Log(), "");
    // Speak replaces each unset value by its default and stores it, while the pitch of 30 is kept.
    speech->Speak(Words({u"x"}), 1, Settings(true).get());
    const std::string log = Log();
    // Unset values are spoken at the defaults: volume 80, speed 50.
    EXPECT_NE(log.find("voiceSetting #2 0 7 80\nvoiceSetting #2 0 6 50\nvoiceSetting #2 0 2 30\n"),
              std::string::npos)
        << log;
}

TEST_F(qlECIPluginTest, AVoiceIsChosenByItsExactNameAndAnUnknownOneChangesNothing) {
    Log();
    EXPECT_EQ(voices->put_Voice(Bstr(u"Preset \u00E95").get()), S_OK);
    EXPECT_EQ(Log(),
              "usePreset #1 5 0\nvoiceSetting #1 0 7 80\nvoiceSetting #1 0 6 0\n"
              "voiceSetting #1 0 2 0\n");
    // Names are compared exactly, so the lower-case p is enough to miss.
    EXPECT_EQ(voices->put_Voice(Bstr(u"preset \u00E95").get()), E_FAIL);
    EXPECT_EQ(voices->put_Voice(Bstr(u"Nobody").get()), E_FAIL);
    EXPECT_EQ(voices->put_Voice(Bstr(u"").get()), S_OK);
    EXPECT_EQ(voices->put_Voice(nullptr), S_OK);
    EXPECT_EQ(Log(), "");
    speech->Speak(Words({u"x"}), 1, Settings(true).get());
    EXPECT_NE(Log().find("usePreset #2 5 0\n"), std::string::npos);
}

TEST_F(qlECIPluginTest, TheLocaleChoosesTheDialectAndARefusedOneFallsBackToBritishEnglish) {
    struct Case {
        std::u16string locale;
        std::vector<int> refused;
        std::string dialects;  // those the next request sets, in order
        HRESULT speak;
    };
    // Case is ignored but a trailing blank is not: "en-us " gets the British English 0x10001, as
    // does "de", since the German entry is "ge". One value in the third column means the first
    // dialect was accepted; two mean that Speak fell back, and when both are refused it fails.
    const std::vector<Case> cases = {
        {u"EN-US", {}, "0x10000 ", S_OK},
        {u"fr-CA", {}, "0x30001 ", S_OK},
        {u"ge", {}, "0x40000 ", S_OK},
        {u"de", {}, "0x10001 ", S_OK},
        {u"pt", {}, "0x70000 ", S_OK},
        {u"en-us ", {}, "0x10001 ", S_OK},
        {u"fr-ca", {0x30001}, "0x30001 0x10001 ", S_OK},
        {u"fr-ca", {0x30001, 0x10001}, "0x30001 0x10001 ", E_FAIL},
    };
    ComPtr<IqlPluginConfig> config;
    ASSERT_EQ(speech->QueryInterface(IID_IqlPluginConfig, config.put_void()), S_OK);
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.locale));
        auto settings = com::Make<LocaleSettings>(c.locale);
        ASSERT_EQ(config->put_ConfigurationSettings(settings.get()), S_OK);
        fake.reset(0, c.refused.data(), static_cast<int>(c.refused.size()), -1);
        Log();
        EXPECT_EQ(speech->Speak(Words({u"x"}), 1, Settings(true).get()), c.speak);
        std::istringstream log(Log());
        std::string dialects, line;
        bool spoken = false;
        while (std::getline(log, line)) {
            // The trailing blank in the prefix keeps setNotify lines out. From "setting #2 9
            // 0x10001" the part after the last blank, "0x10001", is taken.
            if (line.starts_with("setting ")) dialects += line.substr(line.rfind(' ') + 1) + " ";
            spoken = spoken || line.starts_with("speakInput");
        }
        EXPECT_EQ(dialects, c.dialects);
        EXPECT_EQ(spoken, SUCCEEDED(c.speak));
    }
    auto failing = com::Make<LocaleSettings>(u"en");
    failing->failing_ = true;
    // The dialect is assigned only after the locale was read, so a failing record leaves the
    // previous one in force.
    EXPECT_EQ(config->put_ConfigurationSettings(failing.get()), E_ACCESSDENIED);
}

TEST_F(qlECIPluginTest, ASecondRequestEndsTheFirstWithItsEndEventBeforeAnythingOfItsOwn) {
    Limit(2);  // the first request is heard up to its first word
    ASSERT_EQ(speech->Speak(Words({u"a", u"b"}), 1, Settings(true).get()), S_OK);
    Log();
    Limit(-1);
    ASSERT_EQ(speech->Speak(Words({u"c"}), 2, Settings(true).get()), S_OK);
    // The end of session 1 does not come from the engine: halt discards its waiting markers 1 and
    // -1, and the Stop inside the second Speak fires the end itself, still with session 1 because
    // lastSession_ changes only later.
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 1}, {0, 1}, {-1, 1}, {-2, 2}, {0, 2}, {-1, 2}}));
    // The old instance is stopped while it still exists, and only then deleted.
    const std::string log = Log();
    EXPECT_EQ(log.substr(0, log.find("usePreset")), "halt #2\nclose #2\nopen -> #3\n");
}

TEST_F(qlECIPluginTest, StopEndsARequestOnceAndNothingOfItFollows) {
    Limit(2);
    ASSERT_EQ(speech->Speak(Words({u"a", u"b", u"c"}), 5, Settings(true).get()), S_OK);
    EXPECT_EQ(speech->Stop(), S_OK);
    // The first Stop has cleared started_, so this one halts the engine again but its end event is
    // dropped.
    EXPECT_EQ(speech->Stop(), S_OK);
    fake.deliverRest();  // a halted engine has nothing left to report
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 5}, {0, 5}, {-1, 5}}));
}

TEST_F(qlECIPluginTest, StopWaitsForSilenceWithoutSpinningAndNotForEver) {
    // Only the start marker is reported, which is enough for the request to count as started and
    // for Stop to owe it an end event.
    Limit(1);
    ASSERT_EQ(speech->Speak(Words({u"a"}), 6, Settings(true).get()), S_OK);
    fake.neverSilent(1);
    win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
    const auto before = win::Now();
    EXPECT_EQ(speech->Stop(), S_OK);
    const auto waited = win::Now() - before;
    // Counts the queries since neverSilent(1), so those made while Speak stopped the previous
    // instance are left out. The engine is asked before the deadline is checked: a wait of 2000 ms
    // in steps of 1 ms makes 2001 queries, hence the one extra allowed below.
    const int queries = fake.neverSilent(0);
    EXPECT_GE(waited, std::chrono::seconds(1));
    EXPECT_LE(waited, std::chrono::seconds(10));
    // It pauses between questions, so the engine is asked about once a millisecond at most.
    EXPECT_LE(queries, std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() + 1);
    // The end event is fired even though the wait ran out.
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 6}, {-1, 6}}));
}

TEST_F(qlECIPluginTest, OnlyIndexMessagesBecomeWordEvents) {
    Limit(1);
    ASSERT_EQ(speech->Speak(Words({u"a"}), 9, Settings(true).get()), S_OK);
    fake.notify(ECI_MESSAGE_INDEX + 1, 3);
    // Taken for a word event, the parameter -1 would end session 9; the message number alone must
    // rule it out.
    fake.notify(0, -1);
    fake.notify(ECI_MESSAGE_INDEX, 0);
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 9}, {0, 9}}));
}

TEST_F(qlECIPluginTest, PauseTogglesTheEngineOnlyWhileARequestSpeaks) {
    Log();
    // Nothing has started yet, so Pause returns before it reaches the engine or changes the pause
    // state.
    EXPECT_EQ(speech->Pause(), S_OK);
    EXPECT_EQ(Log(), "");
    // With the start reported and the end held back, the request counts as speaking for as long as
    // the test needs.
    Limit(1);
    ASSERT_EQ(speech->Speak(Words({u"a"}), 1, Settings(true).get()), S_OK);
    Log();
    speech->Pause();
    speech->Pause();
    EXPECT_EQ(Log(), "hold #2 1\nhold #2 0\n");
    speech->Pause();
    speech->Stop();
    // The next request is not held: a fresh instance, and the pause state starts over.
    Limit(1);
    ASSERT_EQ(speech->Speak(Words({u"b"}), 2, Settings(true).get()), S_OK);
    Log();
    speech->Pause();
    // The third Pause had left the first request held. A state carried over from it would make
    // this call send 0, a release, instead of 1.
    EXPECT_EQ(Log(), "hold #3 1\n");
}

TEST_F(qlECIPluginTest, RefusedRequestsStopTheCurrentOneAndSpeakNothing) {
    Limit(1);
    ASSERT_EQ(speech->Speak(Words({u"a"}), 1, Settings(true).get()), S_OK);
    Log();
    // The refusal comes only after Speak has stopped session 1 and opened a new instance, so this
    // first refused call is the one that ends session 1. The later ones find nothing started and
    // fire nothing.
    EXPECT_EQ(speech->Speak(Words({u"b"}), 2, nullptr), E_INVALIDARG);
    EXPECT_EQ(speech->Speak(Words({u"b"}), 3, Settings(true, /*saveToMp3=*/true).get()), E_FAIL);
    com::Variant notStrings(com::SafeArray::Vector(VT_DISPATCH, 1));
    EXPECT_EQ(speech->Speak(notStrings, 4, Settings(true).get()), E_FAIL);
    EXPECT_EQ(speech->Speak(com::Variant(LONG(3)), 5, Settings(true).get()), E_FAIL);
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 1}, {-1, 1}}));
    EXPECT_EQ(Log().find("speakInput"), std::string::npos);
}

TEST_F(qlECIPluginTest, AnInstanceThatCannotBeMadeIsNeverCalled) {
    fake.reset(/*openFails=*/1, nullptr, 0, -1);
    EXPECT_EQ(speech->Speak(Words({u"a"}), 1, Settings(true).get()), E_FAIL);
    const std::string log = Log();
    // What precedes "open" is the halt and close of #1; after the failed open no engine call may
    // follow.
    EXPECT_EQ(log.substr(log.find("open")), "open -> 0\n");
    // Later calls have no instance to reach either.
    EXPECT_EQ(speech->Stop(), S_OK);
    // The speed is still stored for the next request, although there is no instance to send it to.
    EXPECT_EQ(voices->put_Speed(10), S_OK);
    EXPECT_EQ(Log(), "");
}

TEST_F(qlECIPluginTest, NothingIsFiredOnceUninitialised) {
    Limit(1);
    ASSERT_EQ(speech->Speak(Words({u"a"}), 1, Settings(true).get()), S_OK);
    ASSERT_EQ(speech->Uninitialise(), S_OK);
    fake.deliverRest();
    // No end event for session 1: Uninitialise closes the gate before it calls Stop, so the end
    // that Stop would fire is dropped.
    EXPECT_EQ(recorder.Vtable(), (Events{{-2, 1}}));
    EXPECT_NE(Log().find("close #2"), std::string::npos);
    com::Variant list;
    ASSERT_EQ(voices->get_Voices(&list), S_OK);
    // The list is cleared with the engine, so asking for it still succeeds but yields an empty
    // variant until the next Initialise.
    EXPECT_EQ(list.vt, VT_EMPTY);
}

TEST_F(qlECIPluginTest, InitialiseFailsWhenTheEngineMakesNoInstance) {
    fake.reset(/*openFails=*/1, nullptr, 0, -1);
    // SetUp has already initialised the object, so this second call first closes #1 and then fails
    // to open its replacement.
    EXPECT_EQ(speech->Initialise(), E_FAIL);
}

}  // namespace
