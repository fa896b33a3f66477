// The forms' step of the desktop script: the user presses a control found by its design name.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "platform/desktop/desktop_script.h"
#include "platform/forms/forms_script.h"
#include "platform/forms/tests/forms_fixture.h"
#include "platform/forms/tests/sample_form.h"
#include "platform/win/clock.h"
#include "platform/win/message_queue.h"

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

TEST_F(FormsScript, PressClicksTheNamedControlOfTheTitledForm) {
    vl::forms::RegisterFormsScriptVerbs();
    auto form = f::New<frmSample>();
    form->Show();
    EXPECT_EQ(RunServed("press cmdOK Sample\n"), "");
    EXPECT_NE(std::find(form->log.begin(), form->log.end(), u"cmdOK_Click"), form->log.end());
    EXPECT_EQ(RunServed("press cmdNothing Sample\n"),
              "line 1: \"Sample\" shows no control cmdNothing");
}

}  // namespace
}  // namespace forms_test
