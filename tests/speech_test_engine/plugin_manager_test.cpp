// Engine loading and voice selection through the speech manager: which engines are passed over,
// how the current engine changes, and what each engine is told.
#include <gtest/gtest.h>

#include "platform/base/guid.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/win/registry.h"
#include "speech/common/SpeechPlugins.h"
#include "tests/speech_test_engine/SpeechServiceTest.h"

namespace {

using namespace vl;
namespace reg = win::registry;
using speech::testing::SpeechServiceTest;
using CallList = std::vector<std::u16string>;

using PluginManager = SpeechServiceTest;

// The calls made since `from` calls had been recorded.
CallList Since(const CallList& calls, std::size_t from) {
    return CallList(calls.begin() + std::ptrdiff_t(from), calls.end());
}

TEST_F(PluginManager, EnginesThatCannotLoadArePassedOverAndTheOthersStillLoad) {
    const auto plugins = speech::kSpeechPluginsKey;
    // Listed after the test engines (values are read in the order they were written).
    const CLSID missingLibrary = MakeGuid("0d0c8b0e-5a52-4b8e-8f6a-2f0c1f9b7a01");
    const std::u16string classKey = u"CLSID\\" + guid::FormatWide(missingLibrary);
    ASSERT_EQ(reg::WriteString(reg::HKEY_CLASSES_ROOT, classKey + u"\\InprocServer32", u"",
                               u"C:\\Program Files\\Gone\\engine.so"),
              ERROR_SUCCESS);
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, plugins, u"Engine1MissingLibrary",
                               guid::FormatWide(missingLibrary)),
              ERROR_SUCCESS);
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, plugins, u"Engine2NotInstalled",
                               u"{0d0c8b0e-5a52-4b8e-8f6a-2f0c1f9b7a02}"),
              ERROR_SUCCESS);
    ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, plugins, u"Engine3Number", 7),
              ERROR_SUCCESS);
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, plugins, u"Engine4Expand",
                               guid::FormatWide(CLSID_TestEngineB), reg::REG_EXPAND_SZ),
              ERROR_SUCCESS);
    ASSERT_EQ(reg::WriteString(reg::HKEY_LOCAL_MACHINE, plugins, u"Engine5LongData",
                               std::u16string(300, u'x')),
              ERROR_SUCCESS);
    ASSERT_EQ(
        reg::WriteString(reg::HKEY_LOCAL_MACHINE, plugins, u"Engine6" + std::u16string(300, u'n'),
                         guid::FormatWide(CLSID_TestEngineB)),
        ERROR_SUCCESS);
    control->FailInitialise(com::Bstr(u"A").get());

    StartSpeechManager();
    EXPECT_EQ(VoiceNames(), (std::vector<std::u16string>{u"Test Carol"}));
    // Engine B loads once: the values of other types and the one too long to read do not count.
    EXPECT_EQ(Calls(), (CallList{u"A.Initialise", u"B.Initialise", u"B.ConfigurationSettings",
                                 u"B.Voices"}));
    EXPECT_EQ(SelectVoice(u"Test Carol"), S_OK);
    EXPECT_EQ(SelectVoice(u"Alice"), E_INVALIDARG);
}

TEST_F(PluginManager, WithoutEnginesThereAreNoVoicesAndNothingToSpeakWith) {
    ASSERT_EQ(reg::DeleteTree(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey), ERROR_SUCCESS);
    StartSpeechManager();
    const com::Variant list = ReadVoices();
    EXPECT_EQ(com::SafeArray::CopyOf(list.parray).Count(), 0u);
    EXPECT_EQ(Speak({{u"hello"}}, 1), E_FAIL);
    EXPECT_EQ(speech->Stop(), E_FAIL);
    EXPECT_EQ(speech->Pause(), E_FAIL);
}

TEST_F(PluginManager, SelectingAVoiceSetsTheEngineUpWithTheClientsValuesThenTheVoices) {
    StartSpeechManager();
    ASSERT_EQ(voices->put_Speed(5), S_OK);  // no engine yet: kept for the first one
    auto start = Calls().size();
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    EXPECT_EQ(Since(Calls(), start),
              (CallList{u"A.Pitch=0", u"A.Speed=5", u"A.Volume=0", u"A.Voice=Test Alice",
                        u"A.Pitch=10", u"A.Volume=90", u"A.Speed=5"}));

    // Another voice of the same engine: the engine stays, only the voice's values change.
    ASSERT_EQ(voices->put_Volume(40), S_OK);
    start = Calls().size();
    ASSERT_EQ(voices->put_VoiceById(2), S_OK);
    EXPECT_EQ(Since(Calls(), start),
              (CallList{u"A.Voice=Test Bob", u"A.Pitch=20", u"A.Volume=80", u"A.Speed=6"}));

    // A voice of the other engine: A loses its voice, B gets the client's values, then the voice.
    start = Calls().size();
    ASSERT_EQ(SelectVoice(u"Test Carol"), S_OK);
    EXPECT_EQ(Since(Calls(), start),
              (CallList{u"A.Voice=", u"B.Pitch=0", u"B.Speed=5", u"B.Volume=40",
                        u"B.Voice=Test Carol", u"B.Pitch=30", u"B.Volume=70", u"B.Speed=7"}));
}

TEST_F(PluginManager, TheEventConnectionMovesWithTheCurrentEngine) {
    StartSpeechManager();
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    ASSERT_EQ(SelectVoice(u"Test Carol"), S_OK);
    ASSERT_EQ(Speak({{u"one"}}, 1), S_OK);
    ASSERT_EQ(SelectVoice(u"Test Alice"), S_OK);  // the engine's own name selects it too
    ASSERT_EQ(Speak({{u"two"}}, 2), S_OK);
    // Each request reaches one engine and its events arrive once.
    EXPECT_EQ(Calls(u"B.Speak"), (CallList{u"B.Speak 1 -1 [one]"}));
    EXPECT_EQ(Calls(u"A.Speak"), (CallList{u"A.Speak 2 -1 [two]"}));
    auto expected = EventsOf(1, 1);
    const auto second = EventsOf(2, 1);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(vtableSink->log.Events(), expected);
    EXPECT_EQ(Calls(u"A.Stop").size() + Calls(u"B.Stop").size(), 2u);
}

TEST_F(PluginManager, ARetryAfterAFailedVoiceListStartsAfresh) {
    // Engine A lists a voice that is no voice after Alice and Bob: the plug-in manager's
    // Initialise ends there, after the configuration was set and before the event sink exists.
    control->ListNonVoice(com::Bstr(u"A").get());
    CreateSpeechManager();
    com::Variant list;
    EXPECT_EQ(voices->get_Voices(&list), E_FAIL);
    EXPECT_EQ(SelectVoice(u"Alice"), E_FAIL);  // listed, but nothing to speak with
    EXPECT_TRUE(Calls(u"A.Voice=").empty());

    // The speech manager's next Voices tries again: the first attempt's engine is uninitialised
    // before the new ones load, and each voice is listed once.
    control->Reset();
    const auto start = Calls().size();
    EXPECT_EQ(VoiceNames(), (std::vector<std::u16string>{u"Alice", u"Test Bob", u"Test Carol"}));
    EXPECT_EQ(Since(Calls(), start),
              (CallList{u"A.Uninitialise", u"A.Initialise", u"A.ConfigurationSettings", u"A.Voices",
                        u"B.Initialise", u"B.ConfigurationSettings", u"B.Voices"}));
    EXPECT_EQ(SelectVoice(u"Alice"), S_OK);
}

TEST_F(PluginManager, UnlistedVoicesAndIdsAreRefused) {
    StartSpeechManager();
    EXPECT_EQ(SelectVoice(u"Test Nobody"), E_INVALIDARG);  // offered, but not a safe voice
    EXPECT_EQ(SelectVoice(u""), E_INVALIDARG);
    EXPECT_EQ(voices->put_VoiceById(99), E_FAIL);
    EXPECT_TRUE(Calls(u"A.Voice=").empty());

    com::ComPtr<IqlVoice> voice;
    EXPECT_EQ(voices->VoiceDetails(com::Bstr(u"Alice").get(), voice.put()), S_OK);
    ASSERT_TRUE(voice);
    com::Bstr name;
    voice->get_Name(name.put());
    EXPECT_EQ(name.str(), u"Alice");
    EXPECT_EQ(voices->VoiceDetails(com::Bstr(u"Test Nobody").get(), voice.put()), S_OK);
    EXPECT_FALSE(voice);
    EXPECT_EQ(voices->VoiceDetailsById(3, voice.put()), S_OK);
    ASSERT_TRUE(voice);
    voice->get_Name(name.put());
    EXPECT_EQ(name.str(), u"Test Carol");
    EXPECT_EQ(voices->VoiceDetailsById(99, voice.put()), E_FAIL);
}

}  // namespace
