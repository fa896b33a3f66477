#include "app/shell/ProgramScript.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/mainform/frmMainAct.h"
#include "app/shell/Program.h"
#include "platform/desktop/desktop_script.h"
#include "platform/desktop/pointer.h"
#include "platform/win/clock.h"
#include "platform/win/notify_icon.h"
#include "platform/win/window_input.h"
#include "platform/win/window_walk.h"

namespace vl::app {
namespace {

constexpr win::Millis kAskAgain{50};
// How long `exit` asks the program at a time before it looks whether the program has ended.
constexpr win::Millis kAskEnded{200};

// The program's loop is over (NoteProgramEnded).
std::atomic<bool> programEnded{false};

// Asked on the program's thread, between its messages, so that no pass is half done.
bool PageNoticed(const Program& program) {
    const auto& f = program.state.frmMainAct;
    const auto& m = program.state.modMain;
    return program.mainForm() && !f.mblnInFormLoad && !m.gblnRetrieving &&
           f.hwndLastIEWindow != 0 &&
           f.hwndLastIEWindow == win::WindowFromPoint(desktop::GetCursorPos());
}

// The focus tick has seen the address of the window in front. A new address stops all reading,
// so a reading the user starts on that page before then ends before its first word. The address is
// kept last, after that stop, in the same tick.
bool AddressNoticed(const Program& program) {
    const auto& f = program.state.frmMainAct;
    return program.mainForm() && !f.mstrLastFocusURL.empty() && f.mhwndLastURLWindow != 0 &&
           f.mhwndLastURLWindow == win::GetForegroundWindow();
}

// The start is over: the tray icon's clicks, which the load ignores, are taken. Reading may
// come before that, from a hover tick inside the load's pauses.
bool StartOver(const Program& program) {
    const auto& f = program.state.frmMainAct;
    return program.mainForm() && !f.mblnInFormLoad && !f.blnMidLoading;
}

// Speech is switched off by the CTRL key or the alternative keypress (the toggle has been taken,
// not only pressed: the hot key's press waits for the housekeeping tick).
bool SpeechOff(const Program& program) {
    return program.state.modMain.gblnSpeechToggledOff;
}

// No handler of the program is under way: the question is answered in a message its outermost
// loop took, not inside a handler's own pumping, so a command that let another run inside it has
// done its own steps after that too.
bool Idle(const Program& program) {
    return StartOver(program) && win::DispatchDepth() == 1;
}

// No speech the program asked for is under way: the end of its text has come, which the speech
// manager reports once the last sample has been played (a sound card has taken it all).
bool SpeechEnded(const Program& program) {
    return !program.state.modMain.gblnSpeaking;
}

// The program takes its tray icon's clicks: from the load's mark until the load is over they are
// ignored, and a click made then is lost for good (the start's first steps, before the mark,
// take them).
bool TakesTrayClicks(const Program& program) {
    return program.mainForm() && !program.state.frmMainAct.blnMidLoading;
}

// One question to the program's thread and its answer; a question whose asker gave up (its
// deadline passed) is not asked, since it may act.
struct Question {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<bool> answer;
    bool abandoned = false;
};

// Asks `ask` on the program's thread, whenever it next takes its messages, until it answers true
// (then true), or until `deadline` passes on the layer's clock (then false).
bool AskProgramUntil(Program& program, win::ThreadId programThread, win::Deadline deadline,
                     const std::function<bool(Program&)>& ask) {
    for (;;) {
        const auto question = std::make_shared<Question>();
        win::PostClosure(programThread, [&program, question, ask] {
            std::lock_guard lock(question->mutex);
            if (question->abandoned) return;
            question->answer = ask(program);
            question->answered.notify_all();
        });
        std::unique_lock lock(question->mutex);
        win::WaitUntil(question->answered, lock, deadline,
                       [&] { return question->answer.has_value(); });
        if (question->answer.value_or(false)) return true;
        if (!question->answer) question->abandoned = true;
        lock.unlock();
        if (win::Now() >= *deadline) return false;
        win::Sleep(kAskAgain);
    }
}

using Condition = bool (*)(const Program&);

// A step that asks the program, whenever it next takes its messages, until `condition` holds;
// it fails with `late` when its milliseconds pass on the layer's clock first.
desktop::model::ScriptVerb AskUntil(Program& program, win::ThreadId programThread, std::string name,
                                    Condition condition, std::string late) {
    return [&program, programThread, name = std::move(name), condition, late = std::move(late)](
               const desktop::model::ScriptArguments& a, std::string& error) {
        const long ms = a.size() == 1 ? std::strtol(a[0].c_str(), nullptr, 10) : 0;
        if (ms <= 0) return error = name + " takes milliseconds", false;
        if (!AskProgramUntil(program, programThread, win::DeadlineAfter(win::Millis(ms)),
                             [condition](Program& p) { return condition(p); }))
            return error = late, false;
        return true;
    };
}

// The program ignores a right click on its tray icon (no menu opens, so no Exit can be chosen)
// while an MP3 is being made or saved, while it updates, and while its menu is open.
bool IgnoresRightClick(const Program& program) {
    const auto& f = program.state.frmMainAct;
    return f.blnMakingMP3 || f.mblnUpdating || f.hHook != 0 ||
           program.state.modMain.gblnEngineSavingMp3;
}

// Clicks the program's tray icon as `click` on the program's thread once it takes clicks.
bool ClickTrayOnce(Program& p, win::model::IconClick click) {
    const auto icons = win::model::NotifyIcons();
    if (icons.empty() || !TakesTrayClicks(p)) return false;
    if (click == win::model::IconClick::Right && IgnoresRightClick(p)) return false;
    return win::model::ClickNotifyIcon(icons.front().hwnd, icons.front().id, click,
                                       win::model::IconDelivery::Send);
}

// tray left|right|double: the user clicks (or double-clicks) the program's tray icon once it
// takes clicks: at once when it does, else once the start that ignores them is over. The click is
// made and handled on the program's thread in the same turn as the look at its state, so the start
// cannot begin to ignore it in between. Fails when the icon has taken no click within the script's
// patience (the time its steps give the program's start, desktop::model::ScriptPatience).
desktop::model::ScriptVerb TrayClick(Program& program, win::ThreadId programThread) {
    return [&program, programThread](const desktop::model::ScriptArguments& a, std::string& error) {
        const auto named = a.size() == 1 ? desktop::model::TrayClickNamed(a[0]) : std::nullopt;
        if (!named) return error = "tray takes left, right or double", false;
        const win::model::IconClick click = *named;
        const bool clicked = AskProgramUntil(
            program, programThread, win::DeadlineAfter(desktop::model::ScriptPatience()),
            [click](Program& p) { return ClickTrayOnce(p, click); });
        if (!clicked) return error = "the program's tray icon took no click in time", false;
        return true;
    };
}

// exit: Exit in the tray menu as `tray right` chooses it, asked a little at a time so that a
// program that has ended meanwhile (its start cancelled) ends the step at once.
desktop::model::ScriptVerb ExitProgram(Program& program, win::ThreadId programThread) {
    return [&program, programThread](const desktop::model::ScriptArguments& a, std::string& error) {
        if (!a.empty()) return error = "exit takes nothing", false;
        const auto deadline = win::Now() + desktop::model::ScriptPatience();
        for (;;) {
            if (programEnded) return true;
            const auto now = win::Now();
            if (now >= deadline)
                return error = "the program's tray icon took no click in time", false;
            const auto until = std::min<win::TimePoint>(deadline, now + kAskEnded);
            if (AskProgramUntil(program, programThread, until, [](Program& p) {
                    return ClickTrayOnce(p, win::model::IconClick::Right);
                }))
                return true;
        }
    };
}

}  // namespace

void NoteProgramEnded() {
    programEnded = true;
}

void RegisterProgramScriptVerbs(Program& program, win::ThreadId programThread) {
    desktop::model::RegisterScriptVerb(
        "wait-address-noticed",
        AskUntil(program, programThread, "wait-address-noticed", AddressNoticed,
                 "the program did not notice the address of the window in front in time"));
    desktop::model::RegisterScriptVerb(
        "wait-page-noticed", AskUntil(program, programThread, "wait-page-noticed", PageNoticed,
                                      "the program did not notice the page in time"));
    desktop::model::RegisterScriptVerb(
        "wait-start-over", AskUntil(program, programThread, "wait-start-over", StartOver,
                                    "the program's start was not over in time"));
    desktop::model::RegisterScriptVerb(
        "wait-speech-off", AskUntil(program, programThread, "wait-speech-off", SpeechOff,
                                    "the program did not switch speech off in time"));
    desktop::model::RegisterScriptVerb(
        "wait-idle",
        AskUntil(program, programThread, "wait-idle", Idle, "the program was not idle in time"));
    desktop::model::RegisterScriptVerb(
        "wait-speech-ended", AskUntil(program, programThread, "wait-speech-ended", SpeechEnded,
                                      "the program's speech did not end in time"));
    desktop::model::RegisterScriptVerb("tray", TrayClick(program, programThread));
    desktop::model::RegisterScriptVerb("exit", ExitProgram(program, programThread));
}

}  // namespace vl::app
