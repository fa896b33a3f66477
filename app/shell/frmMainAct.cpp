#include "app/shell/frmMainAct.h"

#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modMain.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"

namespace vl::app {
namespace {

constexpr std::u16string_view kClassName = u"ThunderRT6FormDC";
constexpr win::UINT_PTR kHousekeepingTimer = 1;

void EnsureClass() {
    static const bool registered = win::RegisterClass({.name = std::u16string(kClassName)});
    (void)registered;
}

}  // namespace

frmMainAct::frmMainAct(Program& program) : program_(program) {}

frmMainAct::~frmMainAct() {
    if (hwnd_) win::DestroyWindow(hwnd_);
}

void frmMainAct::Load() {
    if (hwnd_) return;
    EnsureClass();
    hwnd_ = win::CreateWindow({.className = std::u16string(kClassName), .title = u"Vocaline"});
    win::SetTimer(hwnd_, kHousekeepingTimer, kHousekeepingMs,
                  [this](win::HWND, win::UINT_PTR, std::uint32_t) { tmrMouse_Timer(); });
}

void frmMainAct::tmrMouse_Timer() {
    Contained(program_, u"tmrMouse_Timer", [&] {
        if (program_.state.frmMainAct.blnUnload) Unload();
    });
}

void frmMainAct::Unload() {
    if (!hwnd_) return;
    program_.UnloadMessageWindows();
    program_.UnloadWindows8Notice();
    modMain::CloseAppMutex(program_);
    win::DestroyWindow(std::exchange(hwnd_, 0));
    program_.MainFormTerminated();
}

}  // namespace vl::app
