// Test fixture of the speech service end to end: both speech libraries and the test engine
// registered into the test's own machine, the data files of a small installation in the data
// folder, and the speech manager set up as the main program sets it up.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/QLSPEECHCONTROLLib.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/win/message_queue.h"
#include "speech/common/tests/ComponentTest.h"
#include "tests/speech_test_engine/test_engine.h"

namespace vl::speech::testing {

// (word, session) pairs as a sink received them, and the threads they arrived on.
class EventLog {
public:
    void Add(LONG word, LONG session);
    std::vector<std::pair<LONG, LONG>> Events() const;
    std::vector<win::ThreadId> Threads() const;
    // Waits (at most 10 s) until the end event of `session` has arrived.
    bool WaitForEnd(LONG session) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<std::pair<LONG, LONG>> events_;
    std::vector<win::ThreadId> threads_;
};

class VtableSink final : public com::Object<IqlVTBLSpeechEvents> {
public:
    HRESULT OnSpeech(LONG lWord, LONG lSession) override;
    EventLog log;
};

class DispatchSink final
    : public com::Object<com::Dispinterface<_IqlSpeechManagerEvents, DispatchSink>> {
public:
    static const com::DispatchTable& DispatchTable();
    HRESULT OnSpeech(LONG lWord, LONG lSession);
    EventLog log;
};

// One word record's texts.
struct WordSpec {
    std::u16string word;
    std::u16string preword{};
    std::u16string postword{};
};

class SpeechServiceTest : public ComponentTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A data-folder file path, and writing one (lines joined with CR LF).
    std::u16string DataFile(std::u16string_view name) const;
    void WriteDataFile(std::u16string_view name, const std::vector<std::string>& lines) const;

    // The main program's set-up: create by ProgID, Initialise, the four data files, Voices,
    // userprons.ini and pron.ini (active section "[Details]"), and both sinks advised.
    void StartSpeechManager();
    // Its first steps alone: create by ProgID, Initialise and the four data files.
    void CreateSpeechManager();
    com::Variant ReadVoices();
    std::vector<std::u16string> VoiceNames();
    HRESULT SelectVoice(std::u16string_view name);

    // VT_ARRAY|VT_DISPATCH of qlWord records, made by ProgID.
    com::Variant Words(const std::vector<WordSpec>& words);
    // A qlSpeechSettings made by ProgID.
    com::ComPtr<IqlSpeechSettings> Settings();
    HRESULT Speak(const std::vector<WordSpec>& words, LONG session,
                  IqlSpeechSettings* settings = nullptr);

    // What the engines recorded; with a prefix ("A." or "B."), only those calls.
    std::vector<std::u16string> Calls(std::u16string_view prefix = u"");
    // The events -2, 0 .. count-1, -1 of one session.
    static std::vector<std::pair<LONG, LONG>> EventsOf(LONG session, LONG count);

    com::ComPtr<ITestEngineControl> control;
    com::ComPtr<IqlSpeechManager> manager;
    com::ComPtr<IqlSpeech> speech;
    com::ComPtr<IqlVoiceManager> voices;
    com::ComPtr<IqlPronunciationManager> pronunciations;
    com::ComPtr<IqlConfigManager> config;
    com::ComPtr<VtableSink> vtableSink = com::Make<VtableSink>();
    com::ComPtr<DispatchSink> dispatchSink = com::Make<DispatchSink>();
};

}  // namespace vl::speech::testing
