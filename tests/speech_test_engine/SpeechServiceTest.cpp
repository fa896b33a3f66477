/*
 * Drives the speech manager through COM as a client would and gathers the results on two paths:
 * the calls that the engines recorded, read through `control`, and the events that the two sinks
 * logged. SetUp registers the engine module and writes the data files, so a test body only has to
 * call CreateSpeechManager or StartSpeechManager before it selects voices or speaks. Events may
 * arrive on another thread, which is why the log has a lock and a wait.
 */
#include "tests/speech_test_engine/SpeechServiceTest.h"

#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "speech/common/tests/ArrayItems.h"
#include "speech/common/tests/ReadText.h"

namespace vl::speech::testing {

// Both vectors grow under one lock, so entry i of Threads() belongs to entry i of Events().
void EventLog::Add(LONG word, LONG session) {
    {
        std::lock_guard lock(mutex_);
        events_.emplace_back(word, session);
        threads_.push_back(win::CurrentThreadId());
    }
    arrived_.notify_all();
}

std::vector<std::pair<LONG, LONG>> EventLog::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<win::ThreadId> EventLog::Threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

// Scans the whole log at each check, so an end event that arrived before the call counts too. With
// (-2,1), (0,1), (-1,1) logged, session 1 is found at once while session 2 waits for the deadline.
// A test that uses a session number twice would match the first end.
bool EventLog::WaitForEnd(LONG session) const {
    std::unique_lock lock(mutex_);
    return win::WaitUntil(arrived_, lock, win::DeadlineAfter(win::Millis(10'000)), [&] {
        for (const auto& [word, s] : events_)
            if (word == -1 && s == session) return true;
        return false;
    });
}

HRESULT VtableSink::OnSpeech(LONG lWord, LONG lSession) {
    log.Add(lWord, lSession);
    return S_OK;
}

const com::DispatchTable& DispatchSink::DispatchTable() {
    // Static, because callers get a reference that must stay valid after the call.
    static const com::DispatchTable table{
        com::DispatchMembers<DispatchSink>::Method(u"OnSpeech", 1, &DispatchSink::OnSpeech)};
    return table;
}

HRESULT DispatchSink::OnSpeech(LONG lWord, LONG lSession) {
    log.Add(lWord, lSession);
    return S_OK;
}

void SpeechServiceTest::SetUp() {
    ComponentTest::SetUp();
    ASSERT_EQ(com::RegisterServer(QL_TEST_ENGINE_MODULE), S_OK);
    ASSERT_EQ(com::CoCreate(CLSID_TestEngineControl, control), S_OK);
    // The engines' state lasts as long as their module stays loaded, so anything an earlier test
    // in this process set or recorded is dropped here.
    control->Reset();
    ASSERT_EQ(win::files::CreateFolders(DataFile(u"")), ERROR_SUCCESS);
    // After the name come the id, a further field, then pitch, volume and speed: selecting Test
    // Bob by id 2 makes plugin_manager_test expect Pitch=20, Volume=80 and Speed=6. Changing these
    // numbers changes the expected calls there.
    WriteDataFile(u"safevoices.ini", {"Test Alice, 1, 1, 10, 90, 5", "Test Bob, 2, 0, 20, 80, 6",
                                      "Test Carol, 3, 1, 30, 70, 7"});
    // Test Alice is listed to clients as Alice; the other two have no entry and keep their engine
    // names.
    WriteDataFile(u"voicemap.ini", {"Test Alice=Alice"});
    WriteDataFile(
        u"config.ini",
        {"[config]", "pronchars=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"});
    WriteDataFile(u"lang.ini", {"[locale]", "locale=en"});
    WriteDataFile(u"sub.ini", {"# spoken in place of a character", "&= and "});
    WriteDataFile(u"userprons.ini", {"[UserPronunciations]", "hello=heh low"});
    WriteDataFile(u"pron.ini", {"[Details]", "hello=howdy", "read;div;the=red;div;the", "[site7]",
                                "vocaline=voh ka line"});
}

void SpeechServiceTest::TearDown() {
    // The main program uninitialises the speech service before it lets it go.
    if (speech) {
        EXPECT_EQ(speech->Uninitialise(), S_OK);
    }
}

std::u16string SpeechServiceTest::DataFile(std::u16string_view name) const {
    const auto folder = win::JoinPath(win::Machine::SpecialFolderPath(win::SpecialFolder::AppData),
                                      u"Quillon Systems\\Vocaline\\6.0");
    // An empty name gives the data folder itself, without a trailing separator step.
    return name.empty() ? folder : win::JoinPath(folder, name);
}

void SpeechServiceTest::WriteDataFile(std::u16string_view name,
                                      const std::vector<std::string>& lines) const {
    std::string content;
    for (const auto& line : lines)
        content += line + "\r\n";
    // A failing ASSERT leaves this helper alone: the test is marked as failed, but the calling
    // function carries on.
    ASSERT_EQ(win::files::WriteAll(DataFile(name), content), ERROR_SUCCESS);
}

void SpeechServiceTest::CreateSpeechManager() {
    ASSERT_EQ(com::CoCreate(u"QlSpeechControl.qlSpeechManager", manager), S_OK);
    // Two more interfaces of the same manager object; both are checked before use because the rest
    // of the fixture calls through them.
    speech = manager.As<IqlSpeech>();
    voices = manager.As<IqlVoiceManager>();
    ASSERT_TRUE(speech && voices);
    ASSERT_EQ(speech->Initialise(), S_OK);

    ASSERT_EQ(manager->get_ConfigManager(config.put()), S_OK);
    // The file paths are set before the voice list is first read, since the list depends on the
    // safe voices and the voice map.
    ASSERT_EQ(config->put_SafeVoicesFile(com::Bstr(DataFile(u"safevoices.ini")).get()), S_OK);
    ASSERT_EQ(config->put_VoiceMap(com::Bstr(DataFile(u"voicemap.ini")).get()), S_OK);
    ASSERT_EQ(config->put_ConfigurationFile(com::Bstr(DataFile(u"config.ini")).get()), S_OK);
    ASSERT_EQ(config->put_SubFile(com::Bstr(DataFile(u"sub.ini")).get()), S_OK);
}

void SpeechServiceTest::StartSpeechManager() {
    CreateSpeechManager();
    // The list is thrown away; the call is made for its effect. Reading the voices is what loads
    // the engines, and a second read after a successful one does not initialise them again.
    ReadVoices();

    ASSERT_EQ(manager->get_Pronunciations(pronunciations.put()), S_OK);
    ASSERT_EQ(
        pronunciations->AddPronunciationFile(com::Bstr(DataFile(u"userprons.ini")).get(), nullptr),
        S_OK);
    // Receives the object for pron.ini, which is needed to choose between that file's two
    // sections. For userprons.ini nothing is chosen, so null is passed above.
    com::ComPtr<IqlPronunciations> shipped;
    ASSERT_EQ(
        pronunciations->AddPronunciationFile(com::Bstr(DataFile(u"pron.ini")).get(), shipped.put()),
        S_OK);
    ASSERT_EQ(shipped->SetActiveSection(com::Bstr(u"[Details]").get()), S_OK);

    const auto container = manager.As<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    // Each sink is connected to the point of its own event interface, so one run checks delivery
    // through IDispatch and through the vtable alike.
    for (auto [iid, sink] :
         {std::pair<IID, IUnknown*>{IID__IqlSpeechManagerEvents, dispatchSink->Identity()},
          std::pair<IID, IUnknown*>{IID_IqlVTBLSpeechEvents, vtableSink->Identity()}}) {
        com::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(iid, point.put()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    }
}

com::Variant SpeechServiceTest::ReadVoices() {
    com::Variant list;
    // EXPECT instead of ASSERT, because gtest's fatal checks can only be used in functions that
    // return void.
    EXPECT_EQ(voices->get_Voices(&list), S_OK);
    EXPECT_EQ(list.vt, VT_ARRAY | VT_DISPATCH);
    return list;
}

std::vector<std::u16string> SpeechServiceTest::VoiceNames() {
    std::vector<std::u16string> names;
    for (const auto& voice : ItemsOf<IqlVoice>(ReadVoices()))
        names.push_back(ReadText(voice.get(), &IqlVoice::get_Name));
    return names;
}

HRESULT SpeechServiceTest::SelectVoice(std::u16string_view name) {
    return voices->put_Voice(com::Bstr(name).get());
}

// Builds one qlWord per entry, in order, with array indexes from 0. The array holds objects,
// whereas the engines accept only strings, so the speech service has to convert it on the way.
com::Variant SpeechServiceTest::Words(const std::vector<WordSpec>& words) {
    com::SafeArray array = com::SafeArray::Vector(VT_DISPATCH, ULONG(words.size()));
    for (std::size_t i = 0; i < words.size(); ++i) {
        com::ComPtr<IqlWord> word;
        EXPECT_EQ(com::CoCreate(u"QlSpeechControl.qlWord", word), S_OK);
        word->put_Word(com::Bstr(words[i].word).get());
        // Left unset when empty, so the record keeps whatever a new qlWord starts with.
        if (!words[i].preword.empty()) word->put_Preword(com::Bstr(words[i].preword).get());
        if (!words[i].postword.empty()) word->put_Postword(com::Bstr(words[i].postword).get());
        array.Put(LONG(i), com::Variant(static_cast<IDispatch*>(word.get())));
    }
    return com::Variant(std::move(array));
}

com::ComPtr<IqlSpeechSettings> SpeechServiceTest::Settings() {
    com::ComPtr<IqlSpeechSettings> settings;
    EXPECT_EQ(com::CoCreate(u"QlSpeechControlBase.qlSpeechSettings", settings), S_OK);
    return settings;
}

HRESULT SpeechServiceTest::Speak(const std::vector<WordSpec>& words, LONG session,
                                 IqlSpeechSettings* settings) {
    // Null asks for a fresh settings object, which `own` keeps alive until Speak has returned.
    // With such defaults the engine records bookmarks as -1, that is, VARIANT_TRUE.
    const auto own = settings ? com::ComPtr<IqlSpeechSettings>(settings) : Settings();
    return speech->Speak(Words(words), session, own.get());
}

std::vector<std::u16string> SpeechServiceTest::Calls(std::u16string_view prefix) {
    com::Variant list;
    EXPECT_EQ(control->get_Calls(&list), S_OK);
    // An array that cannot be read as strings becomes an empty list, so the comparison in the test
    // fails instead of the helper.
    const auto all =
        com::SafeArray::CopyOf(list.parray).ToStrings().value_or(std::vector<std::u16string>{});
    std::vector<std::u16string> calls;
    for (const auto& call : all)
        if (call.starts_with(prefix)) calls.push_back(call);
    return calls;
}

// EventsOf(1, 2) gives (-2,1), (0,1), (1,1), (-1,1); a count of 0 leaves just the first and last
// pair.
std::vector<std::pair<LONG, LONG>> SpeechServiceTest::EventsOf(LONG session, LONG count) {
    std::vector<std::pair<LONG, LONG>> events{{-2, session}};
    for (LONG i = 0; i < count; ++i)
        events.emplace_back(i, session);
    events.emplace_back(-1, session);
    return events;
}

}  // namespace vl::speech::testing
