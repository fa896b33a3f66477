// The main form: the program's hidden controller, whose load builds the running program and whose
// unload takes it apart; its end is the program's end.
//
// For now it is a stand-in that holds the program's life and nothing else: the load makes the
// hidden window; the housekeeping tick (every 200 ms) unloads the form when blnUnload asks for
// it; the unload closes the message window, the Windows 8 notice and the single-instance mutex;
// and the form's end ends the program.
#pragma once

#include "platform/win/message_types.h"

namespace vl::app {

class Program;

class frmMainAct {
public:
    explicit frmMainAct(Program& program);
    ~frmMainAct();
    frmMainAct(const frmMainAct&) = delete;
    frmMainAct& operator=(const frmMainAct&) = delete;

    void Load();
    void Unload();
    bool IsLoaded() const { return hwnd_ != 0; }
    win::HWND hWnd() const { return hwnd_; }

    // The housekeeping timer's tick.
    void tmrMouse_Timer();

    static constexpr std::uint32_t kHousekeepingMs = 200;

private:
    Program& program_;
    win::HWND hwnd_ = 0;
};

}  // namespace vl::app
