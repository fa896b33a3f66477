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

// The start is over: the tray icon's clicks, which the load ignores, are taken. Reading may
// come before that, from a hover tick inside the load's pauses.
bool StartOver(const Program& program) {
    const auto& f = program.state.frmMainAct;
    return program.mainForm() && !f.mblnInFormLoad && !f.blnMidLoading;
}

// One question to the program's thread and its answer.
struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> answer;
};

using Condition = bool (*)(const Program&);

// A step that asks the program, whenever it next takes its messages, until `condition` holds;
// it fails with `late` when its milliseconds pass on the layer's clock first.
desktop::model::ScriptVerb AskUntil(Program& program, win::ThreadId programThread, std::string name,
                                    Condition condition, std::string late) {
    return [&program, programThread, name = std::move(name), condition, late = std::move(late)](
               const desktop::model::ScriptArguments& a, std::string& error) {
        const long ms = a.size() == 1 ? std::strtol(a[0].c_str(), nullptr, 10) : 0;
        if (ms <= 0) return error = name + " takes milliseconds", false;
        const auto deadline = win::DeadlineAfter(win::Millis(ms));
        for (;;) {
            const auto question = std::make_shared<Question>();
            win::PostClosure(programThread, [&program, question, condition] {
                const bool holds = condition(program);
                std::lock_guard lock(question->mutex);
                question->answer = holds;
                question->answered.notify_all();
            });
            std::unique_lock lock(question->mutex);
            win::WaitUntil(question->answered, lock, deadline,
                           [&] { return question->answer.has_value(); });
            if (question->answer.value_or(false)) return true;
            lock.unlock();
            if (win::Now() >= *deadline) return error = late, false;
            win::Sleep(kAskAgain);
        }
    };
}

}  // namespace

void RegisterProgramScriptVerbs(Program& program, win::ThreadId programThread) {
    desktop::model::RegisterScriptVerb(
        "wait-page-noticed", AskUntil(program, programThread, "wait-page-noticed", PageNoticed,
                                      "the program did not notice the page in time"));
    desktop::model::RegisterScriptVerb(
        "wait-start-over", AskUntil(program, programThread, "wait-start-over", StartOver,
                                    "the program's start was not over in time"));
}

}  // namespace vl::app
