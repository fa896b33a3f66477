// One running main program: its shared state, its forms and what it hands to the world outside
// (its log and its end). The shipped executable makes one (main.cpp); a test makes as many as it
// likes, each with state of its own, on one machine root.
//
// The procedures of the program's modules take the Program they work for:
//
//     vl::app::Program program;
//     program.log = [&](std::u16string_view text) { lines.emplace_back(text); };
//     vl::app::modMain::Main(program);
//     if (program.exitStatus()) ...   // start-up ended the program
//
// A Program belongs to the thread that runs its procedures (its user-interface thread), which
// must have initialised COM as a single-threaded apartment before it creates components.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/shell/RecordedSteps.h"
#include "app/shell/State.h"

namespace vl::app {

class frmMainAct;
class frmVLMessage;
class frmWindows8Notify;

class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    ProgramState state;
    // The load's and the unload's outside calls, as tests see them (RecordedSteps.h).
    RecordedSteps recordedSteps;

    // Where Debug.WriteLog's texts go. The shipped program keeps none of them (the logging
    // procedure does nothing); a test sets a capture.
    std::function<void(std::u16string_view)> log;
    // Where one line naming the cause goes when start-up cannot go on (the shipped program:
    // standard error).
    std::function<void(std::u16string_view)> reportFailure;
    // Run once when the program ends (End); the shipped program stops its message loop here.
    std::function<void()> onEnd;

    // The program's end with an exit status: recorded once (a later End changes nothing), then
    // onEnd runs. The process itself is ended by whoever runs the program.
    void End(int status);
    std::optional<int> exitStatus() const { return exitStatus_; }

    // The main form, once Main has made it (null before).
    frmMainAct* mainForm() const { return mainForm_.get(); }
    void SetMainForm(std::shared_ptr<frmMainAct> form) { mainForm_ = std::move(form); }
    // The main form has ended: so does the program (exit status 0).
    void MainFormTerminated() { End(0); }

    // The message window (frmVLMessage): shows gstrMessage (after HasMessage, see
    // ErrorHandling.h); unloads it when it is loaded.
    void ShowMessageWindow();
    void UnloadMessageWindows();
    // The program's one instance of each of its small windows, made on first use.
    frmVLMessage& MessageWindow();
    frmWindows8Notify& Windows8Notice();
    // Unloads the Windows 8 notice when it is loaded (the main form's unload).
    void UnloadWindows8Notice();

private:
    // An error that a timer's or a socket's handler of a form on this program's thread lets out
    // is logged as the boundaries log theirs (LogUncontained), with the event's name.
    std::shared_ptr<void> eventErrors_;
    std::optional<int> exitStatus_;
    std::shared_ptr<frmMainAct> mainForm_;
    std::shared_ptr<frmVLMessage> messageWindow_;
    std::shared_ptr<frmWindows8Notify> windows8Notice_;
};

}  // namespace vl::app
