// The hover reader's page readers over the HTML highlight control's double, speaking through the
// real speech service: the unit under the pointer read once when it settles, continuous reading
// sentence by sentence, and what stops them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/mainform/frmMainAct.h"
#include "app/reading/VLConds.h"
#include "app/shell/tests/firefox_reader_fake.h"
#include "app/shell/tests/speech_fixture.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/com/object.h"
#include "platform/desktop/program.h"
#include "platform/oleacc/model.h"
#include "platform/oleacc/role_text.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"

namespace vl::app::testing {
namespace {

using Answers = std::map<std::string, std::string>;

// A page whose unit under the pointer has settled: three words, each with its bookmark.
const Answers kSettledUnit{
    {"areWindowsBusy", "False"},
    {"isHoverable", "True"},
    {"stopSpeechNow", "False"},
    {"hasFocusChanged", "True"},
    {"readyToSpeak", "True"},
    {"startFromPoint", "True"},
    {"fastForward", "True"},
    {"ignore", "False"},
    {"getWordCount", "3"},
    {"getTextType", "1"},
    {"getText", "Read this page"},
    {"getSpeechText", "<0>Read <1>this <2>page"},
    {"getSpeechTextArraySize", "2"},
    {"getOrigTextArraySize", "2"},
    {"getSpeechTextArrayEntry[0]", "Read"},
    {"getSpeechTextArrayEntry[1]", "this"},
    {"getSpeechTextArrayEntry[2]", "page"},
};

// Tests script the control through Page, drive one step at a time with HoverStep or
// ContinuousStep, and judge it by what reached the engine (Spoken, EngineCalls), what the control
// was asked (HtmlCalls, Asked) and when StopAll ran (stops). A script stays in force until the
// next call of Page, so several steps can run on the same answers.
class PageReaderTest : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        // The site check asks the URL finder of the program's main form; the page the finder
        // shows no address for is read, being on no listed site.
        RegisterSettings();
        Form();
        program.SetMainForm(form_);
        auto& m = program.state.modMain;
        m.gblnSpeechEnabled = true;
        m.gblnHighlight = true;
        m.gblnVoiceSupportsEvents = true;
        // What the main form's stop does for the readers: the speech stops and reading may go
        // on with the next unit.
        access().StopAll = [this] {
            // The time is noted on every call, before the test for running speech, so stops counts
            // requests to stop and not interrupted voices. The first continuous step, for
            // instance, adds an entry although nothing was being spoken yet.
            stops.push_back(win::Now());
            auto& m = program.state.modMain;
            if (m.gblnSpeaking) program.state.frmMainAct.m_oSpeech->Stop();
            m.glngReadState = 1;
        };
    }

    VLConds& access() { return Form().access(); }

    // The control's answers for the next step: the settled unit with these changes.
    static void Page(const Answers& changes = {}) {
        // Starts from a fresh copy, so changes do not add up from one call to the next. After
        // Page({{"stopSpeechNow", "True"}}), a plain Page() answers False again, and a test that
        // wants a change to last has to repeat it.
        Answers answers = kSettledUnit;
        // A change replaces the settled unit's answer, or adds a member the settled unit has no
        // answer for, as canFastForward does for the ignored units.
        for (const auto& [member, answer] : changes)
            answers[member] = answer;
        std::string script;
        for (const auto& [member, answer] : answers)
            script += member + "=" + answer + "\n";
        Script(kHtmlDouble, script);
    }
    // True means that the step got as far as starting a unit, not that something was spoken: with
    // text code 0 it returns true and hands nothing over. Text read through accessibility, on the
    // other hand, leaves it false.
    bool HoverStep() { return access().OnceReadIE(kPoint, 0); }
    void ContinuousStep() { access().ContinuousReadIE(0, 0, kPoint); }
    // The speech of the last step has been heard to its end.
    void SpeechEnds() {
        // The events come first because word events mark the reading as under way. Setting the
        // state to 1 before them would let them overwrite it, and the next continuous step would
        // wait instead of moving on.
        DeliverEvents();
        program.state.modMain.glngReadState = 1;
    }
    // How often the control was asked for a member.
    static std::size_t Asked(std::string_view member) { return HtmlCalls(member).size(); }
    // A window of `owner` with a read-only text under the point, known to accessibility only.
    static void TextByAccessibility(desktop::model::Program& owner, std::u16string className) {
        const win::HWND window = owner.CreateWindow({.className = std::move(className),
                                                     .title = u"page",
                                                     .style = win::WS_VISIBLE,
                                                     .rect = {0, 0, 400, 400}});
        // The child's rectangle spans 100 to 200 across and 60 to 100 down, so it contains kPoint
        // at (120, 80). The object is registered with the accessibility model and not with the
        // fixture, which is why the tests that use it call ResetAccessibles at their end.
        oleacc::model::RegisterAccessible(window,
                                          {.rect = {0, 0, 400, 400},
                                           .children = {{.rect = {100, 60, 200, 100},
                                                         .role = oleacc::ROLE_SYSTEM_STATICTEXT,
                                                         .state = oleacc::STATE_SYSTEM_READONLY,
                                                         .name = u"Text by accessibility"}}});
    }

    static constexpr win::POINT kPoint{120, 80};
    std::vector<win::TimePoint> stops;
};

TEST_F(PageReaderTest, ASettledUnitIsSpokenOnceWithEveryWordHighlightedAndLeavingItStopsIt) {
    Page({{"hasFocusChanged", "False"}});
    EXPECT_FALSE(HoverStep()) << "the first tick finds the unit unsettled";
    EXPECT_TRUE(Spoken().empty());

    Page();
    EXPECT_TRUE(HoverStep());
    // The scripted array sizes are 2 while three words are spoken: the control reports the highest
    // index, not the number of entries, and the words are fetched from entries 0, 1 and 2.
    ASSERT_EQ(Spoken(), (std::vector<std::string>{"A.Speak 1 -1 [Read][this][page]"}));
    // Both ticks pass the pointer on to the control, the unsettled one too, since the control
    // needs it to tell when the unit has settled. Only the second tick goes on to startFromPoint.
    EXPECT_EQ(HtmlCalls("hover"), (std::vector<std::string>{"hover(120,80)", "hover(120,80)"}));
    EXPECT_EQ(HtmlCalls("startFromPoint"), (std::vector<std::string>{"startFromPoint(120,80)"}));
    EXPECT_EQ(Asked("startSession"), 1u);
    EXPECT_EQ(Asked("resetFocusChanged"), 1u);
    EXPECT_EQ(HtmlCalls("contRead").back(), "contRead(False)");

    // Moving within the unit: the control reports no change, nothing new is spoken.
    Page({{"hasFocusChanged", "False"}});
    EXPECT_FALSE(HoverStep());
    EXPECT_EQ(Spoken().size(), 1u);

    // Onto another unit while the first is being spoken: the speech stops.
    Page({{"stopSpeechNow", "True"}});
    EXPECT_FALSE(HoverStep());
    EXPECT_EQ(stops.size(), 1u);
    // The fixture's StopAll reaches the engine only while gblnSpeaking is set. No events have been
    // delivered so far, so the first unit still counts as being spoken.
    EXPECT_EQ(EngineCalls().back(), u"A.Stop");

    DeliverEvents();
    // The word events are delivered only now, after the stop, and still move the highlight.
    // Indexes 0 to 2 are the bookmarks <0>, <1> and <2> of the speech text.
    EXPECT_EQ(HtmlCalls("highlightWord"),
              (std::vector<std::string>{"highlightWord(-2)", "highlightWord(0)", "highlightWord(1)",
                                        "highlightWord(2)"}));
}

TEST_F(PageReaderTest, TheTextHandedOverFollowsTheTextCode) {
    struct Case {
        std::string code;
        std::u16string text;  // "" : nothing handed over
        bool stopAfter;
    };
    // Three outcomes are told apart. Codes 1 and 100 hand over getSpeechText with its bookmarks,
    // while 2, 99, 3 and 5 hand over the plain getText. Of these, 2 and 99 also set
    // gblnStopAfterLabel, so that the next unit cuts them off. Code 0 starts the unit but hands
    // over nothing.
    const Case cases[] = {
        {"1", u"<0>Read <1>this <2>page", false},
        {"100", u"<0>Read <1>this <2>page", false},
        {"2", u"Read this page", true},
        {"99", u"Read this page", true},
        {"3", u"Read this page", false},
        {"5", u"Read this page", false},
        {"0", u"", false},
    };
    struct Raised {
        std::u16string text;
        std::int32_t words, code;
    };
    std::vector<Raised> raised;
    // Replacing this handler catches the text at the point of handing over, before the speech
    // pipeline. Status 3 marks text from the page control; text read through accessibility arrives
    // with status 4.
    access().AccessibilityText = [&](std::u16string_view, std::u16string_view text,
                                     std::int32_t status, std::int32_t words, std::int32_t code) {
        EXPECT_EQ(status, 3);
        raised.push_back({std::u16string(text), words, code});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + c.code);
        raised.clear();
        // Both values outlive a step. The cases share the same text, and a stop flag left by code
        // 2 or 99 would make the following case stop and wait first, so each case begins with them
        // cleared.
        program.state.modMain.gstrLastCode99Text.clear();
        program.state.modMain.gblnStopAfterLabel = false;
        Page({{"getTextType", c.code}});
        EXPECT_TRUE(HoverStep());
        EXPECT_EQ(program.state.modMain.gblnStopAfterLabel, c.stopAfter);
        if (c.text.empty()) {
            EXPECT_TRUE(raised.empty());
            continue;
        }
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0].text, c.text);
        // The count comes from the control's getWordCount, so it is 3 for plain text as well,
        // where there are no bookmarks to count.
        EXPECT_EQ(raised[0].words, 3);
        EXPECT_EQ(raised[0].code, std::stoi(c.code));
    }
}

TEST_F(PageReaderTest, AStepThatFindsNothingToStartSpeaksNothing) {
    struct Case {
        const char* why;
        Answers changes;
    };
    // Each case changes a single answer of the settled unit, so the step can only have been held
    // back by that one check. Both readers have to respect it.
    const Case cases[] = {
        {"the page is still loading", {{"areWindowsBusy", "True"}}},
        {"the point is not hoverable", {{"isHoverable", "False"}}},
        {"the reader is not ready", {{"readyToSpeak", "False"}}},
        {"no unit starts at the point", {{"startFromPoint", "False"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Page(c.changes);
        EXPECT_FALSE(HoverStep());
        ContinuousStep();
        EXPECT_TRUE(Spoken().empty());
        EXPECT_EQ(Asked("startSession"), 0u);
    }
    // While the pronunciation editor is open the readers leave the page alone.
    Page();
    program.state.modMain.gblnPronsOpen = true;
    // The total over all members is compared, not one member's count: with the editor open the
    // control must not even be asked whether the page is busy. The cases above do ask it.
    const auto before = Calls(kHtmlDouble).size();
    EXPECT_FALSE(HoverStep());
    ContinuousStep();
    EXPECT_EQ(Calls(kHtmlDouble).size(), before);
    EXPECT_TRUE(Spoken().empty());
}

TEST_F(PageReaderTest, AfterASpokenOnceTextTheNextUnitStopsItHalfASecondLater) {
    Page({{"getTextType", "2"}});
    ASSERT_TRUE(HoverStep());
    EXPECT_TRUE(program.state.modMain.gblnStopAfterLabel);
    EXPECT_TRUE(stops.empty());

    // The exact comparison below works because the clock read here moves only by the step's own
    // wait. StopAll notes its time after that wait, which gives 500 milliseconds between the two
    // readings.
    const win::TimePoint before = win::Now();
    Page();
    ASSERT_TRUE(HoverStep());
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0] - before, std::chrono::milliseconds(500));
    EXPECT_FALSE(program.state.modMain.gblnStopAfterLabel);
    EXPECT_EQ(Spoken().size(), 2u);
}

TEST_F(PageReaderTest, ContinuousReadingGoesOnSentenceBySentenceAndClosesTheReaderAtTheEnd) {
    auto& m = program.state.modMain;
    Page();
    ContinuousStep();
    ASSERT_EQ(Spoken().size(), 1u) << "a change of unit starts it";
    EXPECT_EQ(stops.size(), 1u) << "and stops what was read before";
    EXPECT_EQ(HtmlCalls("contRead").back(), "contRead(True)");

    // While the unit is spoken (its word events mark it under way; the stop at its end clears
    // the mark) the step waits.
    m.glngReadState = 3;
    // The unit must be reported as unchanged here. Another reported change would take the path of
    // a new unit, and the test could not show that the state alone makes the step wait.
    Page({{"hasFocusChanged", "False"}});
    ContinuousStep();
    EXPECT_EQ(Asked("fastForward"), 0u);

    // Once it has been heard: the next sentence, then one more, then no further sentence.
    SpeechEnds();
    ContinuousStep();
    EXPECT_EQ(Spoken().size(), 2u);
    SpeechEnds();
    ContinuousStep();
    EXPECT_EQ(Spoken().size(), 3u);
    SpeechEnds();
    // TRW is filled just before the last step, so that the step which finds no further sentence is
    // the one seen to release it.
    program.state.frmMainAct.TRW = com::ComPtr<IDispatch>(Form().HtmlctrlIE->Object());
    Page({{"hasFocusChanged", "False"}, {"fastForward", "False"}});
    ContinuousStep();
    EXPECT_EQ(Spoken().size(), 3u) << "nothing handed over";
    EXPECT_FALSE(program.state.frmMainAct.TRW) << "the text reader window closed";
    EXPECT_FALSE(m.gblnUnitReady);
    // The running totals tell how the sentences were reached: the first through startFromPoint,
    // the second and third through one fastForward each, and a third fastForward that answered
    // False and ended the reading.
    EXPECT_EQ(Asked("startFromPoint"), 1u);
    EXPECT_EQ(Asked("fastForward"), 3u);
    EXPECT_EQ(m.gintLastTextCode, 1);
}

// An ignored unit costs one skip in the pass that meets it. The first pass starts at the pointer
// and skips, which makes one fastForward. The second moves on, meets another ignored unit and
// skips again, which makes three. Leaving after one skip keeps a pass short on a page with many
// ignored units.
TEST_F(PageReaderTest, IgnoredUnitsArePassedOverOneSentenceAPass) {
    Page({{"ignore", "True"}, {"canFastForward", "True"}});
    ContinuousStep();
    EXPECT_TRUE(Spoken().empty());
    EXPECT_EQ(Asked("fastForward"), 1u);
    Page({{"hasFocusChanged", "False"}, {"ignore", "True"}, {"canFastForward", "True"}});
    ContinuousStep();
    EXPECT_TRUE(Spoken().empty());
    EXPECT_EQ(Asked("fastForward"), 3u) << "the move on and the skip";
    Page({{"hasFocusChanged", "False"}});
    ContinuousStep();
    EXPECT_EQ(Spoken().size(), 1u);
}

TEST_F(PageReaderTest, ANewUnitSeenWhileTheOldOneIsSpokenIsStartedAtTheNextPass) {
    auto& m = program.state.modMain;
    Page();
    ContinuousStep();
    DeliverEvents();
    // The pointer moves to another unit; the stop's end of speech has not come back yet.
    access().StopAll = [&] { stops.push_back(win::Now()); };
    m.glngReadState = 3;
    ContinuousStep();
    EXPECT_EQ(Asked("startFromPoint"), 1u);

    // The next pass starts the unit under the pointer, not the sentence after it.
    m.glngReadState = 1;
    // The control no longer reports the change, so the reader must have remembered it from the
    // pass before. Had it forgotten, this pass would ask for fastForward and read the sentence
    // after the unit instead.
    Page({{"hasFocusChanged", "False"}});
    ContinuousStep();
    EXPECT_EQ(Asked("startFromPoint"), 2u);
    EXPECT_EQ(Asked("fastForward"), 0u);
    EXPECT_EQ(Spoken().size(), 2u);
}

TEST_F(PageReaderTest, SwitchingSpeechBackOnRestartsFromTheUnitUnderThePointer) {
    Page();
    ContinuousStep();
    SpeechEnds();
    program.state.modMain.gblnRestartContRead = true;
    // Unchanged unit, speech heard to its end: without the restart flag this step would go on with
    // fastForward. The flag sends it to startFromPoint instead and is then cleared, so it works
    // for one pass only.
    Page({{"hasFocusChanged", "False"}});
    ContinuousStep();
    EXPECT_EQ(Asked("startFromPoint"), 2u);
    EXPECT_EQ(Asked("fastForward"), 0u);
    EXPECT_FALSE(program.state.modMain.gblnRestartContRead);
}

TEST_F(PageReaderTest, OverTheProgramsOwnFormsTheSettledUnitIsReadAsPlainText) {
    Page();
    access().ContinuousHoverIE(0, 0, kPoint);
    EXPECT_EQ(HtmlCalls("contRead").back(), "contRead(True)");
    EXPECT_EQ(Asked("highlight"), 2u) << "the reader's own, then the speech pipeline's";
    ASSERT_EQ(Spoken(), (std::vector<std::string>{"A.Speak 1 -1 [Read][this][page]"}));

    Page({{"hasFocusChanged", "False"}});
    access().ContinuousHoverIE(0, 0, kPoint);
    EXPECT_EQ(Spoken().size(), 1u);
}

TEST_F(PageReaderTest, OnFirefoxPagesTheUnitIsStartedOnceTheBridgeIsReady) {
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    auto firefox = com::Make<FirefoxReaderFake>();
    firefox->sentences = {u"<0>Firefox <1>page"};
    firefox->mainURL = u"http://page.example/";  // the extension has told the page's address
    f.htmlctrlFF = com::ComPtr<IDispatch>(firefox.get());
    f.ReadingInFireFox = true;
    m.gblnOverFirefox = true;
    std::vector<std::u16string> raised;
    access().AccessibilityText = [&](std::u16string_view, std::u16string_view text, auto...) {
        raised.emplace_back(text);
    };

    EXPECT_FALSE(HoverStep()) << "the bridge has no unit yet";
    EXPECT_EQ(firefox->calls, (std::vector<std::u16string>{u"ContRead=False", u"stopSpeechNow",
                                                           u"ReadyToSpeakFlag"}));
    firefox->readyToSpeak = true;
    // Cleared so that the list below holds the calls of the continuous step alone.
    firefox->calls.clear();
    // Continuous reading on Firefox is the hover step with the reader's ContRead set first.
    ContinuousStep();
    // The hover step sets ContRead to False again right after the continuous step set it to True,
    // so the order of these two calls matters. StartFromPoint gets (0,0) and not the pointer's
    // position. ResetFocusChanged comes last, after the text has been fetched.
    EXPECT_EQ(firefox->calls, (std::vector<std::u16string>{
                                  u"ContRead=True", u"ContRead=False", u"stopSpeechNow",
                                  u"ReadyToSpeakFlag", u"StartFromPoint(0,0)", u"startSession",
                                  u"getWordCount", u"getTextType", u"ResetFocusChanged"}));
    EXPECT_EQ(raised, (std::vector<std::u16string>{u"<0>Firefox <1>page"}));
    EXPECT_TRUE(HtmlCalls("hover").empty()) << "the page control is left alone";
}

TEST_F(PageReaderTest, FirefoxReadThroughAccessibilityReadsTheObjectAtThePoint) {
    auto& m = program.state.modMain;
    m.gblnOverFirefox = true;
    m.gblnFirefoxByAccessibility = true;
    desktop::model::Program firefox{u"firefox.exe"};
    TextByAccessibility(firefox, u"MozillaWindowClass");
    std::vector<std::u16string> raised;
    access().AccessibilityText = [&](std::u16string_view, std::u16string_view text,
                                     std::int32_t status, auto...) {
        EXPECT_EQ(status, 4);
        raised.emplace_back(text);
    };
    Page();
    EXPECT_FALSE(HoverStep());
    ContinuousStep();
    // Two steps ran over the same object and raised one text: the last text read through
    // accessibility is remembered, and the same text is not raised again.
    EXPECT_EQ(raised, (std::vector<std::u16string>{u"Text by accessibility"}))
        << "read once while the pointer stays";
    EXPECT_TRUE(HtmlCalls("hover").empty());
    EXPECT_TRUE(HtmlCalls("startFromPoint").empty());
    oleacc::model::ResetAccessibles();
}

TEST_F(PageReaderTest, AScreenReadSiteIsReadThroughAccessibilityAndContinuousReadingSaysSo) {
    auto& m = program.state.modMain;
    // The list writes the site number with leading zeros, six digits long; the entry 000042 has to
    // match the site ID 42 set below.
    ASSERT_EQ(win::files::WriteAll(m.gstrDataFolder + u"\\SRsites.ini",
                                   "[ScreenReadSites]\r\nS1=000042\r\n"),
              ERROR_SUCCESS);
    desktop::model::Program browser{u"iexplore.exe"};
    TextByAccessibility(browser, u"Internet Explorer_Server");
    // Text read through accessibility, and text the control handed over.
    std::vector<std::u16string> raised, handedOver;
    access().AccessibilityText = [&](std::u16string_view, std::u16string_view text,
                                     std::int32_t status, auto...) {
        (status == 4 ? raised : handedOver).emplace_back(text);
    };
    Page();
    m.glngSiteID = 42;
    EXPECT_FALSE(HoverStep());
    EXPECT_EQ(raised, (std::vector<std::u16string>{u"Text by accessibility"}));
    // Without this the continuous step would find the same text as the hover step and raise
    // nothing, so its reading could not be seen.
    m.gstrLastAccText.clear();
    ContinuousStep();
    EXPECT_TRUE(m.gblnScreenReadSite);
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_TRUE(HtmlCalls("startFromPoint").empty()) << "the control starts nothing";
    EXPECT_TRUE(handedOver.empty());

    // A site not in the list is read by the control again.
    m.glngSiteID = 11;
    // The decision is made anew at each step: the flag set for site 42 falls again, and the unit
    // that was never started by the control is now handed over by it.
    ContinuousStep();
    EXPECT_FALSE(m.gblnScreenReadSite);
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_EQ(handedOver, (std::vector<std::u16string>{u"<0>Read <1>this <2>page"}));
    oleacc::model::ResetAccessibles();
}

// A page control whose calls fail with one HRESULT from the member `failing` on; the others
// answer what the settled unit answers.
class FailingPageControl : public com::Object<IDispatch> {
public:
    FailingPageControl(DISPID failing, HRESULT hr) : failing_(failing), hr_(hr) {}
    HRESULT GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        // No name can be resolved, so the readers get answers from this control only by calling it
        // through the member numbers of HtmlctrlIE.
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                   UINT*) override {
        // Tested before the result pointer, so that an action called without one, such as
        // resetFocusChanged, can fail as well.
        if (member == failing_) return hr_;
        using namespace HtmlctrlIE;
        if (!result) return S_OK;
        // Code 2 makes the reader take the plain getText, so no bookmarked speech text is needed.
        // It also sets gblnStopAfterLabel, which the test's loop clears before the next case.
        if (member == getTextType) return com::Variant(LONG{2}).Detach(result);
        if (member == getText) return com::Variant(u"Label").Detach(result);
        // Members outside this list answer False, which is what a settled page says to
        // areWindowsBusy, stopSpeechNow and ignore.
        const bool yes = member == isHoverable || member == hasFocusChanged ||
                         member == readyToSpeak || member == startFromPoint;
        return com::Variant(yes).Detach(result);
    }

private:
    DISPID failing_;
    HRESULT hr_;
};

TEST_F(PageReaderTest, AReaderWhoseConnectionEndedIsLetGoOtherErrorsAreNot) {
    constexpr HRESULT kConnectionTerminated = HRESULT(0x80010006u);
    struct Case {
        const char* why;
        bool continuous;
        DISPID failing;
        HRESULT hr;
        bool released, handedOver;
    };
    // The two readers draw the line differently. The hover step lets the control go on a
    // terminated connection and on E_UNEXPECTED; the continuous step does so on the terminated
    // connection alone. With E_FAIL the place decides: a failed startFromPoint ends the step,
    // while a failed resetFocusChanged is passed over and the text is still handed over.
    const Case cases[] = {
        {"connection ended", false, HtmlctrlIE::startFromPoint, kConnectionTerminated, true, false},
        {"catastrophic failure", false, HtmlctrlIE::startFromPoint, E_UNEXPECTED, true, false},
        {"another error at a check leaves the step", false, HtmlctrlIE::startFromPoint, E_FAIL,
         false, false},
        {"another error at an action is skipped", false, HtmlctrlIE::resetFocusChanged, E_FAIL,
         false, true},
        {"continuous: connection ended", true, HtmlctrlIE::startFromPoint, kConnectionTerminated,
         true, false},
        {"continuous: any other error ends the step", true, HtmlctrlIE::startFromPoint,
         E_UNEXPECTED, false, false},
    };
    auto& f = program.state.frmMainAct;
    std::vector<std::u16string> handedOver;
    access().AccessibilityText = [&](std::u16string_view, std::u16string_view text, auto...) {
        handedOver.emplace_back(text);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        handedOver.clear();
        program.state.modMain.gblnStopAfterLabel = false;
        auto control = com::Make<FailingPageControl>(c.failing, c.hr);
        // The same control is put in all three places, because a release has to empty both
        // htmlctrl and htmlctrlFF. It is made anew for each case, since an earlier case may have
        // emptied them.
        f.HtmlctrlIE = com::ComPtr<IDispatch>(control.get());
        f.htmlctrl = f.HtmlctrlIE;
        f.htmlctrlFF = f.HtmlctrlIE;
        if (c.continuous)
            ContinuousStep();
        else
            EXPECT_EQ(HoverStep(), c.handedOver);
        EXPECT_EQ(!f.htmlctrl && !f.htmlctrlFF, c.released);
        EXPECT_EQ(handedOver.size(), c.handedOver ? 1u : 0u);
    }
}

}  // namespace
}  // namespace vl::app::testing
