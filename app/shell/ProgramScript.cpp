#include "app/shell/ProgramScript.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/mainform/frmMainAct.h"
#include "app/shell/Program.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/pointer.h"
#include "platform/win/clock.h"
#include "platform/win/window_walk.h"

namespace vl::app {
namespace {

constexpr win::Millis kAskAgain{50};

// Asked on the program's thread, between its messages, so that no pass is half done.
bool PageNoticed(const Program& program) {
    const auto& f = program.state.frmMainAct;
    const auto& m = program.state.modMain;
    return program.mainForm() && !f.mblnInFormLoad && !m.gblnRetrieving &&
           f.hwndLastIEWindow != 0 &&
           f.hwndLastIEWindow == win::WindowFromPoint(desktop::GetCursorPos());
}

// One question to the program's thread and its answer.
struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> answer;
};

}  // namespace

void RegisterProgramScriptVerbs(Program& program, win::ThreadId programThread) {
    desktop::model::RegisterScriptVerb(
        "wait-page-noticed",
        [&program, programThread](const desktop::model::ScriptArguments& a, std::string& error) {
            const long ms = a.size() == 1 ? std::strtol(a[0].c_str(), nullptr, 10) : 0;
            if (ms <= 0) return error = "wait-page-noticed takes milliseconds", false;
            const auto deadline = win::DeadlineAfter(win::Millis(ms));
            for (;;) {
                // The program answers when it next takes its messages.
                const auto question = std::make_shared<Question>();
                win::PostClosure(programThread, [&program, question] {
                    const bool noticed = PageNoticed(program);
                    std::lock_guard lock(question->mutex);
                    question->answer = noticed;
                    question->answered.notify_all();
                });
                std::unique_lock lock(question->mutex);
                win::WaitUntil(question->answered, lock, deadline,
                               [&] { return question->answer.has_value(); });
                if (question->answer.value_or(false)) return true;
                lock.unlock();
                if (win::Now() >= *deadline)
                    return error = "the program did not notice the page in time", false;
                win::Sleep(kAskAgain);
            }
        });
}

}  // namespace vl::app
