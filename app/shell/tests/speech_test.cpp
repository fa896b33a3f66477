// Speech requests, word events, the speech manager's set-up and the voice switches.
#include <gtest/gtest.h>

#include "app/mainform/frmMainAct.h"
#include "app/shell/ComCalls.h"
#include "app/shell/modSpeech.h"
#include "app/shell/tests/firefox_reader_fake.h"
#include "app/shell/tests/speech_fixture.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

namespace vl::app::testing {
namespace {

using Words = std::vector<std::u16string>;

// Follows a speech request from the text helpers through the form and the real speech service to
// the recording engine, and back as word events. A request splits its text into words, takes a
// session number and marks the program as speaking; its events wait in the queue until they are
// delivered, and the one that ends the text clears the mark. Events carry their session number, so
// those of another request can be told apart. The speech manager is set up by the first Form()
// call, so files and flags that the set-up reads must be in place before it. The later tests cover
// the ways out when a voice fails: a fallback voice, speech switched off, and the return to the
// earlier voice.
TEST(SpeechText, ATextBecomesTheWordsSplitAtSingleBlanks) {
    // A full stop gets a blank after it unless a digit follows. In "3.5 km. Next" that makes two
    // blanks after km., and splitting at each one leaves an empty word between them. In "v1.2.x"
    // the first point stays closed and the second opens, giving v1.2. and x. Blanks at the ends
    // are trimmed first, so "End." has no empty last word.
    const struct {
        std::u16string text;
        Words words;
    } cases[] = {
        {u"3.5 km. Next", {u"3.5", u"km.", u"", u"Next"}},  // a decimal point keeps no blank
        {u"End.", {u"End."}},
        {u"a.b", {u"a.", u"b"}},
        {u"   ", {}},
        {u"", {}},
        {u" one\ttwo  three ", {u"one\ttwo", u"", u"three"}},  // tabs stay inside words
        {u"v1.2.x", {u"v1.2.", u"x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modSpeech::TextWords(c.text), c.words) << text::ToUtf8(c.text);
}

// Each symbol becomes words with their own blanks around them, and nothing merges the blanks
// afterwards: two neighbouring signs give two blanks in a row, and one at the end leaves a
// trailing blank.
TEST(SpeechText, Mp3ReplacementsSpellOutSymbols) {
    EXPECT_EQ(modSpeech::Mp3Replaced(u"R&D|x"), u"R and D bar x");
    EXPECT_EQ(modSpeech::Mp3Replaced(u"a\\b"), u"a backslash b");
    EXPECT_EQ(modSpeech::Mp3Replaced(u"20\u00B0"), u"20 Degrees ");
    // Curly double quotes, curly single quotes and the backtick all turn into the straight
    // apostrophe.
    EXPECT_EQ(modSpeech::Mp3Replaced(u"\u201Cit\u2019s\u201D `x\u2018"), u"'it's' 'x'");
    EXPECT_EQ(modSpeech::Mp3Replaced(u"\u00A9\u00AE"), u" Copyright  Registered Trademark ");
    EXPECT_EQ(modSpeech::Mp3Replaced(u"6\u00F72\u2022"), u"6 divided by 2 bullet point ");
}

// After 99 the count goes back to 1, not 0, so 0 remains the value from before the first request.
TEST(SpeechText, SessionsRunFrom1To99) {
    EXPECT_EQ(modSpeech::NextSession(0), 1);
    EXPECT_EQ(modSpeech::NextSession(41), 42);
    EXPECT_EQ(modSpeech::NextSession(99), 1);
    // Counting on from the number just below must not reach the program's own session, or the
    // events of its own text would be taken for those of a page request.
    EXPECT_NE(modSpeech::kOwnTextSession, modSpeech::NextSession(modSpeech::kOwnTextSession - 1));
}

TEST(SpeechText, OnlyTheServersGiveUpNumbersCallForALocalVoice) {
    const struct {
        // Unsigned because these values do not fit a positive 32-bit integer; the cast below keeps
        // the bits and gives the negative number that the function takes.
        std::uint32_t number;
        bool local;
    } cases[] = {{0xE0040001, true},  {0xE0040002, true},  {0xE0040003, true},
                 {0xE0040005, false}, {0xE0040006, true},  {0xE0040008, true},
                 {0x80004005, false}, {0x80010108, false}, {0xE0040004, false}};
    for (const auto& c : cases)
        EXPECT_EQ(modSpeech::CallsForLocalVoice(static_cast<std::int32_t>(c.number)), c.local)
            << std::hex << c.number;
}

// --- Set-up and voices

TEST_F(SpeechTest, SetUpListsTheVoicesAndSelectsTheStartUpVoice) {
    // The first call of Form() loads the dialog and sets up speech; what follows checks the state
    // that this leaves.
    auto& form = Form();
    const auto& m = program.state.modMain;
    ASSERT_EQ(form.cmbVoices->ListCount(), 3);
    EXPECT_EQ(form.cmbVoices->List(0), u"Test Alice");
    // Positions in the list count from 0 while voice ids come from safevoices.ini, so Test Alice
    // is at position 0 with id 1.
    EXPECT_EQ(form.cmbVoices->ListIndex(), 0);
    EXPECT_EQ(m.glngVoiceID, 1);
    EXPECT_TRUE(m.gblnVoiceSupportsEvents);
    EXPECT_EQ(program.state.frmMainAct.mintSession, 0);
    EXPECT_TRUE(program.state.frmMainAct.maoPronLists[0] &&
                program.state.frmMainAct.maoPronLists[1]);
    EXPECT_TRUE(logged.empty()) << (logged.empty() ? "" : text::ToUtf8(logged[0]));
}

TEST_F(SpeechTest, AStartUpVoiceNotInTheListSelectsTheFirst) {
    // Rewrites settings.ini with another start-up voice. This works only before Form(), since the
    // set-up reads the file once.
    InstallSpeechService(program, "Nobody Here");
    auto& form = Form();
    EXPECT_EQ(form.cmbVoices->ListIndex(), 0);
    EXPECT_EQ(program.state.modMain.glngVoiceID, 1);
}

TEST_F(SpeechTest, AStartUpVoiceFurtherDownIsSelected) {
    InstallSpeechService(program, "Test Carol");
    auto& form = Form();
    // Position 2 with id 3 shows that the name was really looked up; the first entry would have
    // given 0 and 1.
    EXPECT_EQ(form.cmbVoices->ListIndex(), 2);
    EXPECT_EQ(program.state.modMain.glngVoiceID, 3);
}

// An empty voice file leaves nothing to select. The set-up then has to stop before it touches the
// voice in use, and must still keep the speech manager it has made.
TEST_F(SpeechTest, WithNoVoiceTheSetUpLogsItsFailureAndKeepsTheVoiceFlags) {
    auto& m = program.state.modMain;
    ASSERT_EQ(win::files::WriteAll(m.gstrDataFolder + u"\\safevoices.ini", ""), ERROR_SUCCESS);
    // Both are given values that selecting a voice would overwrite; 42 is the id of no voice in
    // the data files.
    m.gblnVoiceSupportsEvents = true;
    m.glngVoiceID = 42;
    auto& form = Form();
    EXPECT_EQ(form.cmbVoices->ListCount(), 0);
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_TRUE(m.gblnVoiceSupportsEvents);
    EXPECT_EQ(m.glngVoiceID, 42);
    EXPECT_TRUE(program.state.frmMainAct.m_oSpeech) << "the speech manager stays for later";
}

// --- Requests

TEST_F(SpeechTest, ATextIsSpokenUnderANewSessionAndItsWordsMoveTheHighlight) {
    Form();
    auto& m = program.state.modMain;
    // Set after Form(), because choosing the start-up voice sets the events flag itself.
    m.gblnHighlight = true;
    m.gblnVoiceSupportsEvents = true;
    Form().access_AccessibilityText(u"", u"3.5 km. Next", 4, 1, 0);
    EXPECT_EQ(program.state.frmMainAct.mintSession, 1);
    ASSERT_EQ(Spoken().size(), 1u);
    // A is the engine that speaks Test Alice, and the 1 after Speak is the session number. The
    // brackets hold the words, with the empty one between km. and Next kept in its place.
    EXPECT_EQ(Spoken()[0], "A.Speak 1 -1 [3.5][km.][][Next]");
    // Still true here because the events are waiting in the form's queue; the next line lets them
    // through.
    EXPECT_TRUE(m.gblnSpeaking);
    DeliverEvents();
    EXPECT_FALSE(m.gblnSpeaking) << "the end of text clears it";
    // First -2 for the start of speech, then one call for each word from 0 to 3, the empty word at
    // 2 included. If that word were dropped, every later highlight would be one place off. The end
    // of the text clears the speaking flag without a highlight.
    EXPECT_EQ(HtmlCalls("highlightWord"),
              (std::vector<std::string>{"highlightWord(-2)", "highlightWord(0)", "highlightWord(1)",
                                        "highlightWord(2)", "highlightWord(3)"}));
}

TEST_F(SpeechTest, BlanksSpeakNothingButUseASessionNumber) {
    Form().access_AccessibilityText(u"", u"   ", 4, 1, 0);
    // The number is taken before the text turns out to hold no words.
    EXPECT_EQ(program.state.frmMainAct.mintSession, 1);
    EXPECT_TRUE(Spoken().empty());
    // Puts the counter at its last value, so that a real request shows the wrap: 99 is followed by
    // 1.
    program.state.frmMainAct.mintSession = 99;
    Form().access_AccessibilityText(u"", u"Hello", 4, 1, 0);
    EXPECT_EQ(program.state.frmMainAct.mintSession, 1);
}

// The same text is requested twice with the same arguments, and only the browser differs. Over
// Internet Explorer R&D|x is spelt out; over Firefox it reaches the engine unchanged.
TEST_F(SpeechTest, SavingAsMp3SpellsOutSymbolsOutsideFirefoxOnly) {
    Form();
    Form().access_AccessibilityText(u"", u"R&D|x", 7, 1, 1);
    program.state.frmMainAct.ReadingInFireFox = true;
    program.state.frmMainAct.htmlctrlFF = com::Make<FirefoxReaderFake>();
    Form().access_AccessibilityText(u"", u"R&D|x", 7, 1, 1);
    EXPECT_EQ(Spoken(),
              (std::vector<std::string>{"A.Speak 1 -1 [R and D bar x]", "A.Speak 2 -1 [R&D|x]"}));
    EXPECT_TRUE(logged.empty()) << (logged.empty() ? "" : text::ToUtf8(logged[0]));
}

// In continuous play, the end of one sentence makes the form ask the extension for the next. A
// sentence equal to the one before it is taken as the end of the document and is not spoken.
TEST_F(SpeechTest, FirefoxPlayGoesOnWithTheNextSentenceUntilOneComesTwice) {
    Form();
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    auto firefox = com::Make<FirefoxReaderFake>();
    // The fake hands out two equal sentences: the first is spoken as request 2, the second is
    // recognised as a repeat.
    firefox->sentences = {u"Pi is 3.14. Two", u"Pi is 3.14. Two"};
    f.htmlctrlFF = com::ComPtr<IDispatch>(firefox.get());
    f.ReadingInFireFox = m.gblnOverFirefox = f.blnSpeakingSelection = true;
    Form().access_AccessibilityText(u"", u"First", 4, 1, 1);
    // One delivery for each spoken request: the first ends "First" and starts the next sentence,
    // the second ends that one and meets the repeat.
    DeliverEvents();
    DeliverEvents();
    // The end of the first sentence fetched "Pi is 3.14. Two", whose words are the extension's
    // (its decimal point kept, no blank added after its full stop, which would shift the words
    // the extension highlights), and the end of that one the same sentence again, which stops.
    EXPECT_EQ(Spoken(), (std::vector<std::string>{"A.Speak 1 -1 [First]",
                                                  "A.Speak 2 -1 [Pi][is][3.14.][Two]"}));
    // Forgotten at the stop, so the next play may begin with this very sentence.
    EXPECT_EQ(f.mstrLastFirefoxText, u"");
    EXPECT_EQ(m.gstrOfficeText, u"Pi is 3.14. Two");
}

// Two word lists come from the page control: the speech words go to the engine, and the page's own
// words, here with "more!", go to the ticker.
TEST_F(SpeechTest, ThePageUnitGivesItsWordsWithTheLinkAnnouncement) {
    Script(kHtmlDouble,
           "getSpeechTextArraySize=2\ngetOrigTextArraySize=2\n"
           "getSpeechTextArrayEntry[0]=Read\ngetSpeechTextArrayEntry[1]=more\n"
           "getSpeechTextLinkStart[1]=True\n"
           "getOrigTextArrayEntry[0]=Read\ngetOrigTextArrayEntry[1]=more!\n");
    auto& form = Form();
    auto& m = program.state.modMain;
    m.gblnIdentifyLinks = true;
    // The announcement is trimmed and given a colon, so "  Link " becomes "Link:" in front of the
    // word that starts a link, and only there.
    form.txtHyper->Text(u"  Link ");
    form.access_AccessibilityText(u"", u"", 3, 1, 1);
    // A size of 2 used as the highest index makes places 0, 1 and 2, and the control answers an
    // empty word for the last. With code 100 below, the highest index is 1 and there are two
    // words.
    ASSERT_EQ(m.gaoWords.size(), 3u) << "code 1: the count itself is the highest index";
    EXPECT_EQ(m.glngLastWordIndex, 2);
    EXPECT_EQ(m.gastrTickerWords, (Words{u"Read", u"more!", u""}));
    com::Bstr preword;
    ASSERT_EQ(m.gaoWords[1]->get_Preword(preword.put()), S_OK);
    EXPECT_EQ(preword.view(), u"Link:");
    ASSERT_EQ(m.gaoWords[0]->get_Preword(preword.put()), S_OK);
    EXPECT_EQ(preword.view(), u"");

    form.access_AccessibilityText(u"", u"", 3, 1, 100);
    EXPECT_EQ(m.gaoWords.size(), 2u) << "code 100: the count minus one";
}

// With code 100 the highest index is the count minus one, here -1, so there are no words. The
// request has to end without a Speak, as no end of text would come to clear the speaking flag.
TEST_F(SpeechTest, AnEmptyEquationUnitEndsTheRequest) {
    Script(kHtmlDouble, "getSpeechTextArraySize=0\ngetOrigTextArraySize=0\n");
    Form().access_AccessibilityText(u"", u"", 3, 1, 100);
    EXPECT_TRUE(Spoken().empty());
    EXPECT_FALSE(program.state.modMain.gblnSpeaking);
}

TEST_F(SpeechTest, TheOpenDialogDropsRequestsButNotTheProgramsOwnText) {
    auto& form = Form();
    form.Show();
    form.access_AccessibilityText(u"", u"hover text", 4, 1, 0);
    EXPECT_TRUE(Spoken().empty());
    // Still 0: a request dropped because the dialog is open does not even take a session number,
    // unlike a blank text.
    EXPECT_EQ(program.state.frmMainAct.mintSession, 0);
    // Marks the text as the program's own, which is let through while the dialog is visible.
    program.state.modMain.gblnSpeakingOwnText = true;
    form.access_AccessibilityText(u"", u"own text", 4, 1, 0);
    EXPECT_EQ(Spoken().size(), 1u);
}

// This check comes later than the one for the open dialog: the old highlight is removed first, and
// only then is the request given up.
TEST_F(SpeechTest, SpeechSwitchedOffDropsTheRequestAfterTheUnhighlight) {
    Form();
    program.state.modMain.gblnSpeechToggledOff = true;
    Form().access_AccessibilityText(u"", u"Hello", 4, 1, 0);
    EXPECT_TRUE(Spoken().empty());
    EXPECT_EQ(HtmlCalls("unhighlight").size(), 1u);
    EXPECT_FALSE(program.state.modMain.gblnSpeaking);
}

// Two rules meet here. A visible translator window keeps the highlight calls away from the page,
// but it does not override the switch that turns speech off.
TEST_F(SpeechTest, WhileTheTranslatorShowsThePageIsLeftAloneButSpeechOffStillHolds) {
    auto& form = Form();
    auto& m = program.state.modMain;
    // The translator's window stands in as any visible window of its title (four blanks after).
    program.state.frmMainAct.TranslatorWindowTitle = form.Caption();
    form.Caption(form.Caption() + u"    ");
    form.Show();
    m.gblnSpeakingOwnText = true;  // past the open dialog's gate
    // Either flag could lead to highlighting, so the empty lists below are due to the translator
    // window.
    m.gblnHighlight = m.gblnHoverArmed = true;
    // Without the window being recognised, the remaining checks would prove nothing, so the test
    // stops here.
    ASSERT_TRUE(form.ISTransShowing());
    m.gblnSpeechToggledOff = true;
    form.access_AccessibilityText(u"", u"Hola", 4, 1, 0);
    EXPECT_TRUE(Spoken().empty());
    m.gblnSpeechToggledOff = false;
    form.access_AccessibilityText(u"", u"Hola", 4, 1, 0);
    EXPECT_EQ(Spoken().size(), 1u);
    EXPECT_TRUE(HtmlCalls("unhighlight").empty());
    EXPECT_TRUE(HtmlCalls("highlight").empty());
}

TEST_F(SpeechTest, AFailedSpeakIsRoutedByItsNumber) {
    // An error number leads to one of three results: the fallback voice, a log entry, or silence.
    // 0x80004005 shows that the number is not everything: it is logged over Internet Explorer and
    // ignored over Firefox.
    const struct {
        std::uint32_t number;
        bool overFirefox;
        bool fallback;
        bool logs;
    } cases[] = {
        {0xE0040001, false, true, false},  {0xE0040002, false, true, false},
        {0xE0040003, false, true, false},  {0xE0040005, false, false, true},
        {0xE0040008, false, true, false},  {0x80004005, false, false, true},
        {0x80004005, true, false, false},   // an automation error over Firefox
        {0x80010108, false, false, false},  // the reader's server went away
    };
    Form();
    auto& m = program.state.modMain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        m.gblnOverFirefox = c.overFirefox;
        // A case that falls back may change the voice and records the one it left. Without this
        // reset, the next case would find that record and could not show whether it fell back
        // itself.
        m.glngVoiceID = 1;
        m.glngVoiceBeforeFallback = 0;
        logged.clear();
        engine->FailSpeak(static_cast<LONG>(c.number));
        Form().access_AccessibilityText(u"", u"Hello", 4, 1, 0);
        EXPECT_FALSE(m.gblnSpeaking) << "no end of text will come to clear it";
        // The fallback stores the voice it leaves, so a 1 here means that it ran, whatever voice
        // or silence came out of it.
        EXPECT_EQ(m.glngVoiceBeforeFallback == 1, c.fallback);
        EXPECT_EQ(logged.size(), c.logs ? 1u : 0u);
    }
}

// A form without a speech manager has to survive both directions: a request, which is logged once,
// and a stray event, which adds nothing.
TEST_F(SpeechTest, WithoutASpeechManagerARequestIsLoggedAndNothingElse) {
    auto form = DialogForm();  // its speech set-up never ran
    form->access_AccessibilityText(u"", u"Hello", 4, 1, 0);
    form->m_oSpeechMan_OnSpeech(0, 1);
    EXPECT_FALSE(program.state.modMain.gblnSpeaking);
    EXPECT_EQ(logged.size(), 1u);
    // This form is a local one, which the fixture's TearDown does not unload.
    form->Unload();
}

// --- Word events

TEST_F(SpeechTest, WordEventsOfAnotherSessionOnlyDisarmHover) {
    auto& form = Form();
    auto& m = program.state.modMain;
    program.state.frmMainAct.mintSession = 5;
    // Everything that a highlight needs is switched on, so only the session number can be what
    // holds these events back.
    m.gblnHighlight = m.gblnVoiceSupportsEvents = m.gblnHoverArmed = m.gblnSpeaking = true;
    form.m_oSpeechMan_OnSpeech(0, modSpeech::kOwnTextSession);
    // The end of text of session 4 must not end session 5, which is still speaking; otherwise a
    // late event from an interrupted request would cut off the new one.
    form.m_oSpeechMan_OnSpeech(-1, 4);
    EXPECT_FALSE(m.gblnHoverArmed);
    EXPECT_TRUE(m.gblnSpeaking);
    EXPECT_TRUE(HtmlCalls("highlightWord").empty());
}

// Each row changes one condition against the first row, which does highlight. The start of speech,
// -2, goes to the control like a word number.
TEST_F(SpeechTest, WordEventsFollowTheSummaryByReader) {
    const struct {
        const char* name;
        bool textReader, hoverArmed, ownText;
        std::int32_t lWord;
        std::vector<std::string> highlights;
    } cases[] = {
        {"a word highlights it", false, false, false, 3, {"highlightWord(3)"}},
        {"speech start", false, false, false, -2, {"highlightWord(-2)"}},
        {"text reader window in use", true, false, false, 3, {}},
        {"hover keeps the whole unit", false, true, false, 3, {}},
        {"own text", false, false, true, 3, {}},
    };
    auto& form = Form();
    auto& m = program.state.modMain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The double's record grows across rows, so it is removed to compare only this row's
        // calls.
        std::filesystem::remove(DoublesFolder() / (std::string(kHtmlDouble) + ".calls"));
        program.state.frmMainAct.mintSession = 7;
        m.gblnHighlight = m.gblnVoiceSupportsEvents = true;
        m.gblnHoverArmed = c.hoverArmed;
        m.gblnSpeakingOwnText = c.ownText;
        form.chkTextRead->Value(c.textReader ? 1 : 0);
        form.m_oSpeechMan_OnSpeech(c.lWord, 7);
        EXPECT_EQ(HtmlCalls("highlightWord"), c.highlights);
        // The read state is the same after every row, whether or not the event led to a highlight.
        EXPECT_EQ(m.glngReadState, 3);
    }
}

TEST_F(SpeechTest, TheEndOfTextClearsSpeakingUnlessIgnored) {
    auto& form = Form();
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    f.mintSession = 3;
    // Tries each flag on its own: it is set, an end of text is sent, and it is cleared again, so
    // that a pass cannot come from two of them together.
    for (bool* gate : {&m.gblnMenuShowing, &m.gblnSpeechToggledOff, &f.blnUnload}) {
        *gate = true;
        m.gblnSpeaking = true;
        form.m_oSpeechMan_OnSpeech(-1, 3);
        EXPECT_TRUE(m.gblnSpeaking);
        *gate = false;
    }
    // Over Firefox, the end of a request read in Internet Explorer still ends it.
    m.gblnOverFirefox = true;
    m.gblnSpeaking = true;
    form.m_oSpeechMan_OnSpeech(-1, 3);
    EXPECT_FALSE(m.gblnSpeaking);
    // The text reader window never saw the (empty) last word: the speech is over anyway.
    m.gblnOverFirefox = false;
    // Speech can end while the text reader still waits for words. The end must clear this wait and
    // the armed hover as well, or they would hold over into the next request.
    m.gblnSpeaking = f.mblnReaderWordsPending = m.gblnHoverArmed = true;
    form.m_oSpeechMan_OnSpeech(-1, 3);
    EXPECT_FALSE(m.gblnSpeaking);
    EXPECT_FALSE(f.mblnReaderWordsPending);
    EXPECT_FALSE(m.gblnHoverArmed);
}

TEST_F(SpeechTest, TheServersMp3ReportsSetTheSavingFlagWhateverTheirSession) {
    Form();
    auto& m = program.state.modMain;
    program.state.frmMainAct.mintSession = 9;
    // A showing menu makes the program ignore an end of text, as the test above shows; together
    // with session 9 this checks that the saving reports pass both filters.
    m.gblnMenuShowing = true;
    // -5 reports that saving has begun and -4 that it is over; both arrive with the same number as
    // their session.
    Form().m_oSpeechMan_OnSpeech(-5, -5);
    EXPECT_TRUE(m.gblnEngineSavingMp3);
    Form().m_oSpeechMan_OnSpeech(-4, -4);
    EXPECT_FALSE(m.gblnEngineSavingMp3);
}

TEST_F(SpeechTest, AServerThatCannotGoOnFallsBackToTheLocalVoice) {
    Form();
    auto& m = program.state.modMain;
    // Makes the engine send the server's notices. They arrive as events, so nothing switches until
    // they are delivered below.
    engine->put_ServerNotices(VARIANT_TRUE);
    Form().access_AccessibilityText(u"", u"Hello there", 4, 1, 0);
    DeliverEvents();
    // The voice left behind is kept here, so that RestorePageVoice can bring it back.
    EXPECT_EQ(m.glngVoiceBeforeFallback, 1) << "-3 of the current session switches the voice";
    EXPECT_EQ(Calls("VL4TRAY.Vl4trayCtrl.1").empty(), false);
}

// --- Voice switches

TEST_F(SpeechTest, TheFallbackVoiceComesFromFallbackIni) {
    const struct {
        const char* fallbackIni;
        std::u16string mark;
        bool speechEnabled;
        std::int32_t voice;
    } cases[] = {
        {"[FallbackVoices]\r\n1=2\r\n", u"2", true, 2},
        {"[FallbackVoices]\r\n1=-1\r\n", u"-1", false, 1},
        {"[FallbackVoices]\r\n", u"-1", false, 1},  // 201 is no voice here
        {"[FallbackVoices]\r\n1=77\r\n", u"-1", false, 1},
    };
    Form();
    auto& m = program.state.modMain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fallbackIni);
        ASSERT_EQ(win::files::WriteAll(m.gstrDataFolder + u"\\fallback.ini", c.fallbackIni),
                  ERROR_SUCCESS);
        // Puts back the state of a machine without a fallback. SwitchVoice does nothing when the
        // voice in use is the one already recorded, so a leftover 1 would hide the later cases.
        m.glngVoiceID = 1;
        m.glngVoiceBeforeFallback = 0;
        m.gblnSpeechEnabled = true;
        Form().SwitchVoice();
        EXPECT_EQ(m.gstrFallbackMark, c.mark);
        EXPECT_EQ(m.gblnSpeechEnabled, c.speechEnabled);
        EXPECT_EQ(m.glngVoiceID, c.voice);
        // Recorded even when no other voice could be chosen, because restoring also has to switch
        // speech on again.
        EXPECT_EQ(m.glngVoiceBeforeFallback, 1);

        Form().RestorePageVoice();
        EXPECT_EQ(m.glngVoiceID, 1);
        // 0 means that no fallback is in force, so the next failure can start one.
        EXPECT_EQ(m.glngVoiceBeforeFallback, 0);
        EXPECT_TRUE(m.gblnSpeechEnabled);
    }
}

// A server can report the same trouble more than once. When the recorded voice equals the voice in
// use, the second call returns without another balloon for the user.
TEST_F(SpeechTest, ASecondFallbackFromTheSameVoiceDoesNothing) {
    Form();
    auto& m = program.state.modMain;
    m.glngVoiceID = m.glngVoiceBeforeFallback = 1;
    Form().SwitchVoice();
    // The empty check comes first, since back() may not be called on an empty list.
    EXPECT_TRUE(Calls("VL4TRAY.Vl4trayCtrl.1").empty() ||
                Calls("VL4TRAY.Vl4trayCtrl.1").back().find("balloon") == std::string::npos);
}

// voicemap.ini pairs a streaming name with a voice name. Test Bob is a prefix of Test Bobby, so a
// search for part of a line would wrongly find it in the first file.
TEST_F(SpeechTest, TheMp3VoiceIsFoundByWholeNames) {
    auto& form = Form();
    auto& m = program.state.modMain;
    const std::u16string map = m.gstrDataFolder + u"\\voicemap.ini";
    form.cmbVoices->ListIndex(1);  // Test Bob
    m.glngVoiceID = 2;

    ASSERT_EQ(win::files::WriteAll(map, "Streaming Bobby=Test Bobby\r\n"), ERROR_SUCCESS);
    EXPECT_FALSE(form.SwitchVoiceForMP3()) << "Test Bob is not Test Bobby";
    // The voice to return to is recorded even though no match was found.
    EXPECT_EQ(m.glngVoiceBeforeFallback, 2);

    // Cleared so that the 0 expected below shows that the second call recorded nothing.
    m.glngVoiceBeforeFallback = 0;
    ASSERT_EQ(win::files::WriteAll(map, "Streaming Bob=Test Bob\r\n"), ERROR_SUCCESS);
    EXPECT_TRUE(form.SwitchVoiceForMP3());
    EXPECT_EQ(m.glngVoiceBeforeFallback, 0) << "a streaming voice already: nothing changes";
    EXPECT_EQ(m.glngVoiceID, 2);
}

TEST_F(SpeechTest, TheVoiceTestRunsOnceAndItsControlsReturnWithTheTimer) {
    auto& form = Form();
    // After the load's own clock; the press's one-second wait passes at once, the timer's five
    // seconds as the test moves the clock.
    win::ScopedVirtualClock clock(win::VirtualTime::AutoAdvance);
    auto& m = program.state.modMain;
    // Setting the value presses the button. The second press arrives while the first test still
    // holds the button disabled, so it must not speak again.
    form.cmdTestSpeech->Value(true);
    form.cmdTestSpeech->Value(true);
    // Stopped here so that waiting for messages no longer moves time on, and the controls' timer
    // fires only when the test advances the clock.
    clock->SetAutoAdvance(false);
    const auto spoken = Spoken();
    ASSERT_EQ(spoken.size(), 1u) << "the second press finds the button disabled";
    // The sample is spoken under 100, outside the 1 to 99 of the requests, although the request
    // counter has also moved on to 1.
    EXPECT_EQ(spoken[0], "A.Speak 100 -1 [This][is][a][test][sample][of][speech.]");
    EXPECT_EQ(program.state.frmMainAct.mintSession, 1);
    EXPECT_FALSE(form.cmdTestSpeech->Enabled());
    EXPECT_TRUE(m.gblnTestSpeech);
    // One millisecond before the timer is due the button must still be disabled; the single
    // millisecond added next releases it. This pins the delay to kTestSpeechMs.
    clock->Advance(win::Millis(frmMainAct::kTestSpeechMs - 1));
    win::DoEvents();
    EXPECT_FALSE(form.cmdTestSpeech->Enabled());
    clock->Advance(win::Millis(1));
    win::DoEvents();
    EXPECT_TRUE(form.cmdTestSpeech->Enabled());
    EXPECT_TRUE(form.cmbVoices->Enabled());
    EXPECT_FALSE(m.gblnTestSpeech);
}

// When Speak fails, no words will follow, so the controls have to be usable again by the time the
// click handler returns. The two numbers take the two routes: one falls back to another voice, the
// other is logged.
TEST_F(SpeechTest, AVoiceTestThatCannotBeSpokenGivesTheControlsBack) {
    const struct {
        std::uint32_t number;
        bool fallback;
    } cases[] = {{0xE0040001, true}, {0xE0040005, false}};
    auto& form = Form();
    auto& m = program.state.modMain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        m.glngVoiceID = 1;
        m.glngVoiceBeforeFallback = 0;
        logged.clear();
        engine->FailSpeak(static_cast<LONG>(c.number));
        form.cmdTestSpeech_Click();
        EXPECT_TRUE(form.cmdTestSpeech->Enabled());
        EXPECT_TRUE(form.cmbVoices->Enabled());
        EXPECT_FALSE(m.gblnSpeaking);
        EXPECT_EQ(m.glngVoiceBeforeFallback == 1, c.fallback);
        if (!c.fallback) {
            ASSERT_EQ(logged.size(), 1u);
            // The log entry joins the name of the action and the message for 0xE0040005, a busy
            // server, which is worth another try and so does not change the voice.
            EXPECT_EQ(logged[0], u"Test Speech The speech server is busy. Try again later.");
        }
    }
}

}  // namespace
}  // namespace vl::app::testing
