// The speech manager end to end, driven as the main program drives it: the test engine receives
// the prepared texts, and its word events reach dispatch and vtable sinks unchanged.
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "tests/speech_test_engine/SpeechServiceTest.h"

namespace {

using namespace vl;
using speech::testing::SpeechServiceTest;
using speech::testing::WordSpec;
using Events = std::vector<std::pair<LONG, LONG>>;

using SpeechManager = SpeechServiceTest;

// The voice "Test Alice" of engine A shows up as "Alice", the name it is mapped to, while "Test
// Bob" and "Test Carol" keep theirs. Engine A gets its three calls before engine B gets its first.
TEST_F(SpeechManager, SetUpLoadsTheEnginesOnceAndListsTheSafeVoicesUnderTheirMappedNames) {
    StartSpeechManager();
    EXPECT_EQ(Calls(), (std::vector<std::u16string>{u"A.Initialise", u"A.ConfigurationSettings",
                                                    u"A.Voices", u"B.Initialise",
                                                    u"B.ConfigurationSettings", u"B.Voices"}));
    // Engine A also offers "Test Nobody", which safevoices.ini does not name.
    EXPECT_EQ(VoiceNames(), (std::vector<std::u16string>{u"Alice", u"Test Bob", u"Test Carol"}));

    // The list is read twice so that the loop can compare the objects themselves: both arrays must
    // hold the same voice at each index, not an equal copy.
    const com::Variant first = ReadVoices(), second = ReadVoices();
    const auto a = com::SafeArray::CopyOf(first.parray), b = com::SafeArray::CopyOf(second.parray);
    const struct {
        LONG id;
        VARIANT_BOOL events;
    } expected[] = {{1, VARIANT_TRUE}, {2, VARIANT_FALSE}, {3, VARIANT_TRUE}};
    for (LONG i = 0; i < 3; ++i) {
        com::Variant x, y;
        a.Get(i, x);
        b.Get(i, y);
        EXPECT_TRUE(com::SameObject(x.pdispVal, y.pdispVal)) << i;
        com::ComPtr<IqlVoice> voice;
        ASSERT_EQ(x.pdispVal->QueryInterface(IID_IqlVoice, voice.put_void()), S_OK);
        LONG id = 0;
        // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a getter that leaves the value
        // alone fails the comparison below.
        VARIANT_BOOL events = 1;
        com::Bstr type;
        voice->get_Id(&id);
        voice->get_SupportsEvents(&events);
        voice->get_VoiceType(type.put());
        EXPECT_EQ(id, expected[i].id);
        EXPECT_EQ(events, expected[i].events);
        EXPECT_EQ(type.str(), u"qlTest");
    }
    // Three calls for each of the two engines, all made at start-up: neither the two reads of the
    // list nor the voices' own getters have added one.
    EXPECT_EQ(Calls().size(), 6u) << "the voice list is built once";
}

TEST_F(SpeechManager, SpeaksThePreparedTextsAndRelaysEveryEventToBothSinkKinds) {
    StartSpeechManager();
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    // Counted after the voice is selected, so that the difference below is what Speak alone
    // causes: one Stop, then one Speak.
    const auto before = Calls(u"A.").size();
    // The second string of a word is spoken before it and the third after it: "2 " with "Chapter"
    // becomes "Chapter 2 ", and "book" with "(page 3)" becomes "book (page 3)".
    ASSERT_EQ(Speak({{u"2 ", u"Chapter"},
                     {u"Hello, "},
                     {u"R&D "},
                     {u"-5 "},
                     {u"read "},
                     {u"the "},
                     {u"book", u"", u"(page 3)"}},
                    7),
              S_OK);
    const auto calls = Calls(u"A.");
    // An ASSERT, because the next checks index the two new entries and would run past the end if
    // they were missing.
    ASSERT_EQ(calls.size(), before + 2);
    EXPECT_EQ(calls[before], u"A.Stop");
    // The user's list wins over the shipped one, the comma goes with the word it followed, each
    // replaced word keeps the blank before the next one, the substitution and the minus apply.
    EXPECT_EQ(calls[before + 1],
              u"A.Speak 7 -1 [Chapter 2 ][heh low ][R and D ][ minus 5 ][red ][the ]"
              u"[book (page 3)]");
    // Session 7 with seven words: -2, seven word indexes and -1. No wait is needed, since by
    // default the engine fires its events during Speak.
    EXPECT_EQ(dispatchSink->log.Events(), EventsOf(7, 7));
    EXPECT_EQ(vtableSink->log.Events(), EventsOf(7, 7));
}

TEST_F(SpeechManager, EventsFromTheEnginesThreadArriveUnchangedAndInOrderForEverySession) {
    StartSpeechManager();
    control->put_Threaded(VARIANT_TRUE);
    ASSERT_EQ(SelectVoice(u"Test Carol"), S_OK);
    Events expected;
    // The next Speak follows without waiting for the last session's end. Although each request
    // begins with a Stop, the full run of events of every session is expected, in the order of the
    // requests.
    for (LONG session = 1; session <= 3; ++session) {
        ASSERT_EQ(Speak({{u"one "}, {u"two "}, {u"three"}}, session), S_OK);
        const auto events = EventsOf(session, 3);
        expected.insert(expected.end(), events.begin(), events.end());
    }
    // With the engine firing on its own thread, Speak may return before its events arrive. Each
    // sink is waited for separately, as the end of one log says nothing about the other.
    ASSERT_TRUE(dispatchSink->log.WaitForEnd(3));
    ASSERT_TRUE(vtableSink->log.WaitForEnd(3));
    // Events of earlier sessions are passed on as they are: dropping them is the caller's part.
    EXPECT_EQ(dispatchSink->log.Events(), expected);
    EXPECT_EQ(vtableSink->log.Events(), expected);
    // The sink must be called on a thread other than the test's, so a real listener has to expect
    // calls from a foreign thread.
    for (const auto thread : vtableSink->log.Threads())
        EXPECT_NE(thread, win::CurrentThreadId());
}

TEST_F(SpeechManager, SinksMayComeAndGoWhileEventsArriveOnTheEnginesThread) {
    StartSpeechManager();
    control->put_Threaded(VARIANT_TRUE);
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    com::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(manager.As<IConnectionPointContainer>()->FindConnectionPoint(IID_IqlVTBLSpeechEvents,
                                                                           point.put()),
              S_OK);
    // Fifty words make 52 events a session with the start and end marks, or 1040 over the 20
    // sessions, which gives Advise and Unadvise time to overlap with the firing.
    const std::vector<WordSpec> words(50, WordSpec{u"word "});
    Events expected;
    for (LONG session = 1; session <= 20; ++session) {
        ASSERT_EQ(Speak(words, session), S_OK);
        const auto events = EventsOf(session, 50);
        expected.insert(expected.end(), events.begin(), events.end());
        // A listener that joins and leaves while the engine fires.
        auto passing = com::Make<speech::testing::VtableSink>();
        DWORD cookie = 0;
        // How many events the passing sink receives depends on timing, so its log is not checked.
        // What counts is that the two lasting sinks lose, repeat or reorder nothing.
        ASSERT_EQ(point->Advise(passing->Identity(), &cookie), S_OK);
        ASSERT_EQ(point->Unadvise(cookie), S_OK);
    }
    ASSERT_TRUE(vtableSink->log.WaitForEnd(20));
    ASSERT_TRUE(dispatchSink->log.WaitForEnd(20));
    EXPECT_EQ(vtableSink->log.Events(), expected);
    EXPECT_EQ(dispatchSink->log.Events(), expected);
}

TEST_F(SpeechManager, ABadRequestStillStopsTheCurrentSpeech) {
    StartSpeechManager();
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    const auto settings = Settings();

    // A plain array of strings is not the form that Words() builds, so the request fails, but only
    // after the engine was told to stop.
    EXPECT_EQ(speech->Speak(com::Variant(com::SafeArray::OfStrings({u"hello"})), 1, settings.get()),
              E_FAIL);
    EXPECT_EQ(Calls(u"A.").back(), u"A.Stop");
    const auto stops = Calls(u"A.").size();
    // Missing settings give a different error, yet again exactly one call is added, and it is
    // Stop: the request itself never reaches the engine.
    EXPECT_EQ(speech->Speak(Words({{u"hello"}}), 2, nullptr), E_INVALIDARG);
    EXPECT_EQ(Calls(u"A.").size(), stops + 1);
    EXPECT_EQ(Calls(u"A.").back(), u"A.Stop");
    EXPECT_TRUE(vtableSink->log.Events().empty());
}

// VARIANT_TRUE is -1. The third case passes 1, which an ordinary non-zero test would take for
// true, and expects the word to stay "hello".
TEST_F(SpeechManager, PronunciationsApplyOnlyWhenEnabledIsExactlyTrue) {
    StartSpeechManager();
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    const struct {
        VARIANT_BOOL enabled;
        const char16_t* spoken;
    } cases[] = {{VARIANT_TRUE, u"[heh low ]"}, {VARIANT_FALSE, u"[hello ]"}, {1, u"[hello ]"}};
    LONG session = 0;
    for (const auto& c : cases) {
        const auto settings = Settings();
        settings->put_PronunciationsEnabled(c.enabled);
        ASSERT_EQ(Speak({{u"hello "}}, ++session, settings.get()), S_OK);
        // Only the end of the call is compared, because the session number at its start differs
        // from case to case.
        EXPECT_TRUE(Calls(u"A.").back().ends_with(c.spoken)) << c.enabled;
    }
}

TEST_F(SpeechManager, AnEmptySitesIdTakesTheActiveSiteSectionOfThePronunciationLists) {
    StartSpeechManager();
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    com::ComPtr<IqlPronunciations> shipped;
    ASSERT_EQ(pronunciations->PronunciationsForFile(com::Bstr(DataFile(u"pron.ini")).get(),
                                                    shipped.put()),
              S_OK);
    // The section is set on the list that the pronunciation manager hands out, and the later Speak
    // must see it there, so both have to work on the same state.
    ASSERT_EQ(shipped->SetActiveSection(com::Bstr(u"[site7]").get()), S_OK);

    const auto settings = Settings();
    ASSERT_EQ(Speak({{u"vocaline"}}, 1, settings.get()), S_OK);
    com::Bstr sites;
    // Speak writes the section it used back into the caller's settings, which held an empty id
    // before.
    settings->get_SitesID(sites.put());
    EXPECT_EQ(sites.str(), u"[site7]");
    EXPECT_TRUE(Calls(u"A.").back().ends_with(u"[voh ka line]"));

    // An id that the caller did give must come back unchanged, even though [site7] is still the
    // active section.
    const auto given = Settings();
    given->put_SitesID(com::Bstr(u"[other]").get());
    ASSERT_EQ(Speak({{u"vocaline"}}, 2, given.get()), S_OK);
    given->get_SitesID(sites.put());
    EXPECT_EQ(sites.str(), u"[other]");
}

TEST_F(SpeechManager, SubstitutionsAreReadAtTheFirstRequestOnly) {
    StartSpeechManager();
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    ASSERT_EQ(Speak({{u"R&D"}}, 1), S_OK);
    // Both entries would change "R&D" if this file were read, so an unchanged "R and D" shows that
    // the first request's table is still in use.
    WriteDataFile(u"sub2.ini", {"&= plus ", "R=are"});
    ASSERT_EQ(config->put_SubFile(com::Bstr(DataFile(u"sub2.ini")).get()), S_OK);
    ASSERT_EQ(Speak({{u"R&D"}}, 2), S_OK);
    EXPECT_EQ(Calls(u"A.").back(), u"A.Speak 2 -1 [R and D]");
}

// Text must stay UTF-16 all the way: a detour through an ANSI code page would lose the characters
// that page lacks. The "&" between two Chinese characters shows that substitution still works
// there.
TEST_F(SpeechManager, TextOutsideTheAnsiCodePageReachesTheEnginesAsItIs) {
    StartSpeechManager();
    ASSERT_EQ(SelectVoice(u"Alice"), S_OK);
    // Cyrillic, Greek, Chinese and an emoji (a surrogate pair), with a substitution among them.
    ASSERT_EQ(Speak({{u"\u041c\u043e\u0441\u043a\u0432\u0430 "},
                     {u"\u03b1\u03b2\u03b3 "},
                     {u"\u6771&\u4eac "},
                     {u"\U0001F600"}},
                    3),
              S_OK);
    EXPECT_EQ(Calls(u"A.Speak").back(),
              u"A.Speak 3 -1 [\u041c\u043e\u0441\u043a\u0432\u0430 ][\u03b1\u03b2\u03b3 ]"
              u"[\u6771 and \u4eac ][\U0001F600]");
}

TEST_F(SpeechManager, TheSelectedVoicesBookmarksSwitchDecidesWhetherEventsAreReported) {
    StartSpeechManager();
    ASSERT_EQ(SelectVoice(u"Test Bob"), S_OK);  // bookmarks 0 in safevoices.ini
    const auto settings = Settings();           // BookmarksEnabled True as made
    ASSERT_EQ(Speak({{u"quiet"}}, 4, settings.get()), S_OK);
    EXPECT_EQ(Calls(u"A.").back(), u"A.Speak 4 0 [quiet]");
    // Starts at 1 so that the check proves a write. Speak has turned the caller's True into False,
    // matching the 0 that the engine received.
    VARIANT_BOOL bookmarks = 1;
    settings->get_BookmarksEnabled(&bookmarks);
    EXPECT_EQ(bookmarks, VARIANT_FALSE);
    EXPECT_TRUE(dispatchSink->log.Events().empty());
}

// The manager is created directly, without StartSpeechManager, so no engine is loaded. A null
// result pointer is reported as E_POINTER even in this state.
TEST_F(SpeechManager, NothingWorksBeforeInitialise) {
    ASSERT_EQ(com::CoCreate(u"QlSpeechControl.qlSpeechManager", manager), S_OK);
    const auto early = manager.As<IqlVoiceManager>();
    com::Variant list;
    EXPECT_EQ(early->get_Voices(&list), E_FAIL);
    EXPECT_EQ(early->get_Voices(nullptr), E_POINTER);
    EXPECT_EQ(early->put_Voice(com::Bstr(u"Alice").get()), E_FAIL);
    EXPECT_EQ(manager.As<IqlSpeech>()->Uninitialise(), S_OK);
    com::ComPtr<IqlPronunciationManager> none;
    // Success with an empty result: a caller must test the pointer as well as the HRESULT.
    EXPECT_EQ(manager->get_Pronunciations(none.put()), S_OK);
    EXPECT_FALSE(none);
    EXPECT_EQ(manager->get_Pronunciations(nullptr), E_POINTER);
}

TEST_F(SpeechManager, UninitialiseReachesEveryEngineInKeyOrder) {
    StartSpeechManager();
    ASSERT_EQ(speech->Uninitialise(), S_OK);
    const auto calls = Calls();
    // Start-up has already recorded six calls, so stepping back two from the end is valid. Only
    // these last two belong to the shutdown.
    EXPECT_EQ(std::vector<std::u16string>(calls.end() - 2, calls.end()),
              (std::vector<std::u16string>{u"A.Uninitialise", u"B.Uninitialise"}));
    speech.reset();
}

}  // namespace
