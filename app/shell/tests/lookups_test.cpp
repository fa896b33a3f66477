// The dictionary and translation look-ups: the selection of the window in front, the messages for
// what cannot be looked up, the title walk behind the window tests and the punctuation filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/shell/ComCalls.h"
#include "app/shell/frmVLMessage.h"
#include "app/shell/tests/program_fixture.h"
#include "interfaces/Config.h"
#include "interfaces/prjToolbar.h"
#include "platform/com/bstr.h"
#include "platform/desktop/program.h"
#include "platform/desktop/program_windows.h"
#include "platform/forms/form.h"
#include "platform/win/window_input.h"

namespace vl::app::testing {
namespace {

namespace dm = desktop::model;

// The COM class names of the doubles are also the keys of the scripting helpers: Script sets what
// a double answers and Calls returns the calls it recorded, as text.
constexpr const char* kHtmlDouble = "VL4WebReader.VLctrl.1";
constexpr const char* kToolbarDouble = "Toolbar.clsToolbar";
constexpr const char* kDictionaryDouble = "Dictionary.clsDictionaryClass";
constexpr const char* kTranslatorDouble = "Translator.TranslatorClass";

// Both types are left open because the lists differ: a call is compared with whatever the list
// holds, by its own ==, and must match whole.
template <class Calls, class Call>
bool Has(const Calls& calls, const Call& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class Lookups : public ProgramTest {
protected:
    void SetUp() override {
        RegisterSettings();
        form_ = DialogForm();
        auto& f = program.state.frmMainAct;
        // Each message text gets a value that names its index, such as "text7" for strings[7], so
        // an expectation shows which one was used. Adding n to '0' works for single digits only.
        for (int n : {2, 5, 6, 7, 8, 9})
            f.strings[n] = u"text" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        if (!f.VLToolbar) f.VLToolbar = CreateObject<IDispatch>(CLSID_clsToolbar);
        f.clsConfig = CreateObject<_clsMiscSet>(CLSID_clsMiscSet);
        // This address comes back as the first argument of the dictionary double's recorded
        // DoLookup.
        ASSERT_EQ(f.clsConfig->put_DictionaryURL(com::Bstr(u"http://dict.test/?w=").get()), S_OK);
    }
    void TearDown() override {
        // A test may have unloaded the form already, so it is asked first.
        if (form_->IsLoaded()) form_->Unload();
        program.UnloadMessageWindows();
    }

    // The message window's caption and text, "" when it is not showing.
    std::u16string Message() {
        // The reference can be had while the window is not loaded, so both states are checked
        // before its caption and text are read. A result of "text2|text5" means strings[2] as the
        // caption and strings[5] as the text.
        frmVLMessage& window = program.MessageWindow();
        if (!window.IsLoaded() || !window.Visible()) return u"";
        return window.Caption() + u"|" + window.txtVLMessage->Text();
    }

    // An Internet Explorer window brought to the front whose page selection is `selection`.
    void InternetExplorerInFront(const std::string& selection) {
        // The selection is not on a real page: the double of the highlight control answers
        // getSelection with it. An empty selection scripts an empty answer.
        Script(kHtmlDouble, "getSelection=" + selection + "\n");
        const auto browser = dm::BuildInternetExplorer(ie_, u"Page", {0, 0, 800, 600});
        ASSERT_TRUE(win::model::ActivateWindow(browser.frame));
    }
    // The target of a command that has no focus tick of its own, as the last tick left it: a
    // window the user has since left.
    void StaleTarget() {
        // A command that trusted this handle would work on the Note window and miss the browser in
        // front.
        program.state.frmMainAct.mhwndForeground =
            other_.CreateWindow({.className = u"Note", .title = u"left", .rect = {0, 0, 9, 9}});
    }

    dm::Program ie_{u"iexplore.exe"};
    dm::Program other_{u"notepad.exe"};
    std::shared_ptr<frmMainAct> form_;
};

// Marks are removed without leaving a blank, so the two parts of "don't-stop!" join into one word.
// Accented letters count as letters, while signs beyond ASCII such as £ and ¬ go.
TEST_F(Lookups, StripPunctuationKeepsLettersDigitsAndBlanks) {
    const struct {
        std::u16string in, out;
    } cases[] = {
        {u"don't-stop!", u"dontstop"},
        {u",)(:;!`\"£$%^&*_{}[]'#~\\/|@.<>?¬+-=", u""},
        {u"Café 42 naïve", u"Café 42 naïve"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frmMainAct::StripPunctuation(c.in), c.out);
}

TEST_F(Lookups, TheTitleWalkStopsAtTheFirstMatchFromTheTop) {
    // This window is made first, so the one made below lies above it and is met earlier in the
    // walk.
    const win::HWND lower = other_.CreateWindow({.className = u"Note",
                                                 .title = u"Translation    pane",
                                                 .style = win::WS_VISIBLE,
                                                 .rect = {0, 0, 9, 9}});
    // The title goes on with "pane" after the blanks, so a title need not equal the text sought.
    EXPECT_EQ(frmMainAct::FindVisibleWindowByTitle(u"Translation    "), lower);
    EXPECT_EQ(frmMainAct::FindVisibleWindowByTitle(u"translation"), 0u) << "case counts";
    // Without WS_VISIBLE the window is hidden, though its title matches.
    const win::HWND hidden = other_.CreateWindow(
        {.className = u"Note", .title = u"Translation    ", .rect = {0, 0, 9, 9}});
    // The hidden match on top ends the walk with 0; the search does not go on to the visible
    // window beneath. FindWindowByTitle takes the same match and ignores visibility.
    EXPECT_EQ(frmMainAct::FindVisibleWindowByTitle(u"Translation    "), 0u);
    EXPECT_EQ(frmMainAct::FindWindowByTitle(u"Translation    "), hidden);

    program.state.frmMainAct.PDFInternalName = u"Reader plug-in 7";
    EXPECT_FALSE(form_->IsPDFShowing());
    // The name stands at the end of this title, so the match may lie anywhere in it.
    other_.CreateWindow(
        {.className = u"Host", .title = u"The Reader plug-in 7", .rect = {0, 0, 9, 9}});
    EXPECT_TRUE(form_->IsPDFShowing()) << "hidden windows count";
}

TEST_F(Lookups, TheTranslatorShowingTurnsTheHoverButtonOffAndBackOn) {
    auto& f = program.state.frmMainAct;
    f.TranslatorWindowTitle = u"Translation";
    f.mstrDictionaryWindowTitle = u"Dictionary";
    EXPECT_FALSE(form_->ISTransShowing());
    EXPECT_FALSE(form_->IsDictShowing());
    // Asking is not without effect: the query also tells the toolbar whether its hover button may
    // work. Reading back() relies on a call having been recorded by now.
    EXPECT_EQ(Calls(kToolbarDouble).back(), "EnableHoverButton()");

    const win::HWND window = other_.CreateWindow({.className = u"Note",
                                                  .title = u"Translation    ",
                                                  .style = win::WS_VISIBLE,
                                                  .rect = {0, 0, 9, 9}});
    EXPECT_TRUE(form_->ISTransShowing());
    EXPECT_EQ(Calls(kToolbarDouble).back(), "DisableHoverButton()");

    // Windows lets only the thread that created a window destroy it, so the call is run inside the
    // program that owns it.
    other_.Run([&] { win::DestroyWindow(window); });
    f.blnSpeakingSelection = true;
    // The number of calls is compared because the last one would still read DisableHoverButton()
    // if the same call were sent again.
    const auto before = Calls(kToolbarDouble).size();
    EXPECT_FALSE(form_->ISTransShowing());
    EXPECT_EQ(Calls(kToolbarDouble).size(), before) << "a Play request keeps the button";
    // With the flag cleared, the same query gives the button back, so the pause lasts only as long
    // as the flag.
    f.blnSpeakingSelection = false;
    EXPECT_FALSE(form_->ISTransShowing());
    EXPECT_EQ(Calls(kToolbarDouble).back(), "EnableHoverButton()");
}

TEST_F(Lookups, WhatCannotBeLookedUpIsExplainedAndNothingIsLookedUp) {
    const struct {
        const char* why;
        // "none" is a marker for the Note window and is never given to the browser; an empty
        // string is a browser with nothing selected.
        std::string selection;  // in Internet Explorer; none: a window of another kind
        std::u16string message;
    } cases[] = {
        {"two words", "two words", u"text2|text5"},
        {"nothing selected", "", u"text7|text6"},
        {"not a browser", "none", u"text9|text8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.selection == "none") {
            ASSERT_TRUE(win::model::ActivateWindow(other_.CreateWindow(
                {.className = u"Note", .title = u"notes", .rect = {0, 0, 9, 9}})));
        } else {
            InternetExplorerInFront(c.selection);
        }
        // GetSelection is called directly here, so the tick is run by hand, after the window has
        // been brought to the front.
        form_->tmrFocus_Timer();  // the running timer finds the window in front
        // The old text is planted so that a look-up falling back on it would return something
        // other than the expected empty string.
        program.state.modMain.gstrOfficeText = u"left by an earlier Play";
        for (std::u16string_view caller : {u"Dictionary", u"Translator"}) {
            // The window left by the first caller would satisfy the check for the second, so it is
            // unloaded before each call.
            program.UnloadMessageWindows();
            EXPECT_EQ(form_->GetSelection(caller), u"");
            EXPECT_EQ(Message(), c.message);
        }
    }
    // The last case's Note window is still in front, so both commands run in full and must stop
    // before they reach their services.
    form_->VLToolbar_DictionaryLookup();
    form_->VLToolbar_Translate();
    EXPECT_TRUE(Calls(kDictionaryDouble).empty());
    EXPECT_TRUE(Calls(kTranslatorDouble).empty());
}

TEST_F(Lookups, TheDictionaryGetsTheWordAsSelectedAndTheTranslatorTheSettings) {
    // The ampersand shows that the word is passed on with neither its punctuation stripped nor its
    // characters escaped.
    InternetExplorerInFront("R&D");
    program.state.modMain.glngSiteID = 7;
    program.state.frmMainAct.Locale = u"en-GB";
    // Each command's own focus tick makes the browser in front the target.
    StaleTarget();
    form_->VLToolbar_DictionaryLookup();
    // The whole list is compared, so exactly one look-up was made, with address, word, site number
    // and locale in that order.
    EXPECT_EQ(Calls(kDictionaryDouble),
              std::vector<std::string>{"DoLookup(http://dict.test/?w=,R&D,7,en-GB)"});
    EXPECT_TRUE(Has(program.recordedSteps.calls(), u"frmMainAct.access_StopAll"));

    // The first command's tick has made the browser the target again, so the old handle is put
    // back for the second.
    StaleTarget();
    form_->VLToolbar_Translate();
    const auto translator = Calls(kTranslatorDouble);
    ASSERT_FALSE(translator.empty());
    // rfind from position 0 can match only at the start, so this is a test for a prefix; the
    // arguments in between are not checked.
    EXPECT_EQ(translator.back().rfind("doLookup(R&D,", 0), 0u) << translator.back();
    EXPECT_NE(translator.back().find(",000000,FFFFFF,"), std::string::npos);
    EXPECT_EQ(Message(), u"");
}

}  // namespace
}  // namespace vl::app::testing
