// VLspeak4: the main program's process. It runs one Program on its main thread, which is the
// program's user-interface thread, until the program ends. Beside it, the user's steps on the
// model desktop run from the desktop script that VOCALINE_DESKTOP_SCRIPT names, if any; a script
// that fails ends the program, and the process then ends with status 3. The model desktop's
// browser opens the addresses that the machine's web browser is handed.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/mainform/frmMainAct.h"
#include "app/shell/Program.h"
#include "app/shell/ProgramScript.h"
#include "app/shell/WindowsVersionDetect.h"
#include "app/shell/modMain.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/desktop/desktop_script.h"
#include "platform/forms/forms_script.h"
#include "platform/html/browser/browser_opener.h"
#include "platform/html/browser/browser_script.h"
#include "platform/win/message_queue.h"

int main() {
    vl::com::ScopedApartment apartment;
    vl::app::Program program;
    // The logging procedure keeps nothing in the shipped program: program.log stays empty.
    program.reportFailure = [](std::u16string_view line) {
        std::fprintf(stderr, "%s\n", vl::text::ToUtf8(line).c_str());
    };
    program.onEnd = [] { vl::win::PostQuitMessage(0); };

    if (!vl::app::WindowsVersionDetect::PickVersionFromEnvironment()) {
        std::fprintf(stderr, "VLspeak4: %s is not a Windows version such as \"5.1\".\n",
                     vl::app::WindowsVersionDetect::kVersionVariable);
        return 2;
    }
    const auto browserSteps = vl::html::model::RegisterBrowserScriptVerbs();
    vl::forms::RegisterFormsScriptVerbs();
    std::string scriptError;
    vl::win::EnsureMessageQueue();  // a step may fail before the program first pumps
    const vl::win::ThreadId programThread = vl::win::CurrentThreadId();
    vl::app::RegisterProgramScriptVerbs(program, programThread);
    const auto script = vl::desktop::model::StartScriptFromEnvironment(
        scriptError, [&program, programThread](const std::string&) {
            // The user's steps cannot go on: nothing else would end the program.
            vl::win::PostClosure(programThread, [&program] { program.End(3); });
        });
    if (!scriptError.empty()) {
        std::fprintf(stderr, "VLspeak4: %s\n", scriptError.c_str());
        return 2;
    }
    vl::app::modMain::Main(program);
    // As in the forms language, a program whose start left no form loaded ends there.
    if (!program.mainForm() || !program.mainForm()->IsLoaded()) program.End(0);
    // The model desktop's browser takes the addresses the machine's web browser is handed (the
    // links the program opens), once the program runs.
    std::shared_ptr<void> browser;
    if (!program.exitStatus()) browser = vl::html::model::StartBrowserOpener();
    vl::win::MSG msg;
    while (!program.exitStatus() && vl::win::GetMessage(msg))
        vl::win::DispatchMessage(msg);
    vl::app::NoteProgramEnded();
    if (script) {
        if (!script->Wait().empty()) return 3;
        // An answer queued for a dialog that never came is a step the user took for nothing:
        // the run did not go as its steps said.
        if (const std::string unused = vl::desktop::model::UnusedScriptAnswers(); !unused.empty()) {
            std::fprintf(stderr, "desktop script, %s\n", unused.c_str());
            return 3;
        }
    }
    return program.exitStatus().value_or(0);
}
