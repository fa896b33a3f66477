// The forms' steps of the desktop script: the user presses, types into, presses keys at and picks
// items of controls found by their design names, through the desktop's pointer and keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "platform/base/text.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/program.h"
#include "platform/forms/forms_script.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/tests/sample_form.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_input.h"

namespace forms_test {
namespace {

namespace dm = vl::desktop::model;

using FormsScript = FormsTest;

// Runs the script while this thread, the form's, serves the lookups it posts.
std::string RunServed(const std::string& script) {
    std::string error;
    auto steps = dm::ParseScript(script, error);
    if (!steps) return error;
    dm::ScriptRun run(std::move(*steps));
    std::atomic<bool> finished = false;
    std::string result;
    const auto formThread = vl::win::CurrentThreadId();
    std::thread waiter([&] {
        result = run.Wait();
        finished = true;
        vl::win::PostClosure(formThread, [] {});  // wakes the loop below
    });
    const auto deadline = vl::win::DeadlineAfter(vl::win::Millis(60'000));
    while (!finished && vl::win::WaitMessage(deadline))
        vl::forms::DoEvents();
    waiter.join();
    vl::forms::DoEvents();  // the click's messages
    return result;
}

bool Logged(const frmSample& form, std::u16string_view entry) {
    return std::find(form.log.begin(), form.log.end(), entry) != form.log.end();
}

TEST_F(FormsScript, TheUserPressesTypesPressesKeysAndPicksItems) {
    vl::forms::RegisterFormsScriptVerbs();
    auto form = f::New<frmSample>();
    form->Show();
    EXPECT_EQ(RunServed("press cmdOK Sample\n"), "");
    EXPECT_TRUE(Logged(*form, u"cmdOK_Click"));

    // The old text goes key by key; the '!' that the box's KeyPress refuses is refused here too.
    EXPECT_EQ(RunServed("type txtName \"Ann Lee!\" Sample\n"), "");
    EXPECT_EQ(form->txtName->Text(), u"Ann Lee");

    EXPECT_EQ(RunServed("pick lstWords 2 Sample\n"), "");
    EXPECT_EQ(form->lstWords->ListIndex(), 2);
    EXPECT_TRUE(Logged(*form, u"lstWords_Click"));
    EXPECT_EQ(RunServed("key lstWords Up Sample\n"), "") << "the list has the keys: no click";
    EXPECT_EQ(form->lstWords->ListIndex(), 1);

    EXPECT_EQ(RunServed("pick cmbVoices 2 Sample\n"), "");
    EXPECT_EQ(form->cmbVoices->ListIndex(), 2);
    EXPECT_EQ(form->cmbVoices->DropDownWindow(), 0u) << "the list closed with the choice";
    // A list longer than its drop-down opens at the selection: an item far below it, then the
    // first, are scrolled to by the scroll bar as a user scrolls.
    for (int i = 0; i < 40; ++i)
        form->cmbVoices->AddItem(u"Voice " + vl::text::FromUtf8(std::to_string(i)));
    for (const int item : {37, 0}) {
        EXPECT_EQ(RunServed("pick cmbVoices " + std::to_string(item) + " Sample\n"), "");
        EXPECT_EQ(form->cmbVoices->ListIndex(), item);
    }

    // The thumb taken at 10 and let go at 17 (of 0 to 20), the slider's events on the way.
    EXPECT_EQ(RunServed("drag-thumb sldSpeed 17 Sample\n"), "");
    EXPECT_EQ(form->sldSpeed->Value(), 17);
    EXPECT_TRUE(Logged(*form, u"sldSpeed_Change"));

    EXPECT_EQ(RunServed("key txtName Escape Sample\n"), "");
    EXPECT_TRUE(Logged(*form, u"cmdCancel_Click")) << "Escape presses the cancel button";

    const struct {
        const char* line;
        const char* error;
    } refused[] = {
        {"press cmdNothing Sample", "\"Sample\" has no control cmdNothing"},
        {"pick lstWords 9 Sample", "lstWords in \"Sample\" holds 4 items: there is no item 9"},
        {"pick txtName 0 Sample", "txtName in \"Sample\" is no list or combo box"},
        {"type lstWords abc Sample", "lstWords in \"Sample\" takes no text"},
        {"type txtName \"\xc3\xa9t\xc3\xa9\" Sample",
         "no key types a character of \"\xc3\xa9t\xc3\xa9\""},
        {"key txtName Space Sample",
         "key takes Enter, Escape, Tab, Delete, Home, End, Up, Down, PageUp or PageDown, not "
         "\"Space\""},
        {"pick lstWords", "pick takes a control's name, an item's index and a form's title"},
        {"drag-thumb sldSpeed 21 Sample",
         "sldSpeed in \"Sample\" goes from 0 to 20: there is no position 21"},
        {"drag-thumb txtName 3 Sample", "txtName in \"Sample\" is no slider"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(RunServed(std::string(r.line) + "\n"), std::string("line 1: ") + r.error);
    EXPECT_EQ(form->txtName->Text(), u"Ann Lee") << "no refused step typed anything";
}

// A user quicker than the program: the second click comes the first moment the form's thread
// takes its messages, so inside a first click's handling that pumps, every time.
TEST_F(FormsScript, AQuickSecondClickComesInsideTheFirstOnesHandling) {
    vl::forms::RegisterFormsScriptVerbs();
    auto form = f::New<frmSample>();
    form->Show();
    form->cmdOK->Click = [&] {
        form->log.push_back(u"cmdOK begins");
        vl::forms::DoEvents();
        form->log.push_back(u"cmdOK ends");
    };
    form->log.clear();
    EXPECT_EQ(RunServed("press-quick cmdOK Sample chkSpeak Sample\n"), "");
    EXPECT_EQ(form->log,
              (std::vector<std::u16string>{u"cmdOK begins", u"chkSpeak_Click", u"cmdOK ends"}));
}

// What the user cannot reach fails the step, saying why, and nothing happens in the form.
TEST_F(FormsScript, AControlTheUserCannotReachFailsTheStep) {
    vl::forms::RegisterFormsScriptVerbs();
    auto form = f::New<frmSample>();
    form->Show();
    form->cmdCancel->Enabled(false);
    EXPECT_EQ(RunServed("press cmdCancel Sample\n"), "line 1: cmdCancel in \"Sample\" is disabled");
    EXPECT_EQ(RunServed("press-quick chkSpeak Sample cmdCancel Sample\n"),
              "line 1: cmdCancel in \"Sample\" is disabled");
    // What the user sees of it.
    EXPECT_EQ(RunServed("expect cmdCancel disabled Sample\nexpect cmdOK enabled Sample\n"), "");
    EXPECT_EQ(RunServed("expect cmdCancel enabled Sample\n"),
              "line 1: cmdCancel in \"Sample\" is disabled, not enabled");
    EXPECT_EQ(RunServed("expect cmdOK greyed Sample\n"),
              "line 1: expect takes enabled or disabled, not \"greyed\"");
    form->Enabled(false);  // as while a modal window of the program is up
    EXPECT_EQ(RunServed("press cmdOK Sample\n"),
              "line 1: \"Sample\" is disabled: a modal window of its program is up");
    form->Enabled(true);

    // Another program's window over the buttons, and then in front.
    dm::Program notes(u"notes.exe");
    const vl::win::RECT ok = vl::win::GetWindowRect(form->cmdOK->hWnd());
    const vl::win::HWND cover =
        notes.CreateWindow({.className = u"Notes",
                            .title = u"Notes",
                            .style = vl::win::WS_VISIBLE,
                            .rect = {ok.left - 10, ok.top - 10, ok.right + 200, ok.bottom + 100}});
    EXPECT_EQ(RunServed("press cmdOK Sample\n"),
              "line 1: cmdOK in \"Sample\" is under another window: a click there reaches "
              "\"Notes\"");
    ASSERT_TRUE(vl::win::model::ActivateWindow(cover));
    EXPECT_EQ(RunServed("type txtName Zoe Sample\n"),
              "line 1: the keys go to \"Notes\", not to txtName in \"Sample\"");
    EXPECT_EQ(form->txtName->Text(), u"Kate");
    EXPECT_FALSE(Logged(*form, u"cmdOK_Click"));
    EXPECT_FALSE(Logged(*form, u"cmdCancel_Click"));
}

// The user waits to see a text marked: the step goes on once the box shows it selected (here a
// timer of the form selects it a moment later), and fails, saying so, when it never does.
TEST_F(FormsScript, WaitSelectedWaitsUntilTheBoxShowsTheTextSelected) {
    vl::forms::RegisterFormsScriptVerbs();
    auto form = f::New<frmSample>();
    form->Show();
    f::TextBox& box = *form->txtName;
    box.Text(u"Kate Lee");
    f::TimerControl& timer = *form->tmrTick;
    timer.Timer = [&] {
        timer.Enabled(false);
        box.SelStart(4);  // " Lee": a blank marked beside the word
        box.SelLength(4);
    };
    timer.Interval(50);
    timer.Enabled(true);
    EXPECT_EQ(RunServed("wait-selected txtName Lee Sample\n"), "");
    EXPECT_EQ(box.SelText(), u" Lee");
    EXPECT_EQ(RunServed("wait-selected cmdOK Lee Sample\n"),
              "line 1: cmdOK in \"Sample\" is no text box");
    EXPECT_EQ(RunServed("patience 100\nwait-selected txtName Kate Sample\n"),
              "line 2: txtName in \"Sample\" did not show \"Kate\" selected within 100 ms (it "
              "showed \" Lee\")");
}

}  // namespace
}  // namespace forms_test
