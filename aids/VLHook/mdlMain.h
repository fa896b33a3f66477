// What the hook library's objects share in a process: the active message hook (the one object
// the single mouse-hook procedure reports to), the wheel flag, and the registry of the windows
// its objects subclass (key "H" and the window handle in decimal). Both procedures pass every
// message on when they have nothing to report to, so the library never cuts a chain.
//
// The procedures run on the hooked thread and on the subclassed windows' threads; the state is
// guarded, but events reach the objects on those threads, which should be the objects' own.
#pragma once

#include <string>

#include "platform/com/com_ptr.h"
#include "platform/win/message_types.h"
#include "platform/win/window_messages.h"

namespace vl::vlhook {

class clsMessageHook;
class clsWindowHook;

// The mouse-hook procedure of every clsMessageHook.
win::LRESULT MouseHookProc(int code, win::WPARAM wParam, win::LPARAM lParam);
// The subclass procedure of every clsWindowHook: `next` is what follows it in the window's chain.
win::LRESULT SubclassProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam,
                          const win::WndProc& next);

void SetActiveMessageHook(clsMessageHook* hook);  // null clears it
com::ComPtr<clsMessageHook> ActiveMessageHook();

void SetWheelFlag(bool on);
bool WheelFlag();

std::u16string RegistryKey(win::HWND hwnd);  // "H4242"
void Register(win::HWND hwnd, clsWindowHook* hook);
com::ComPtr<clsWindowHook> Registered(win::HWND hwnd);
// Takes the window's entry out; false when there was none.
bool Unregister(win::HWND hwnd);

// A message parameter as the events' 32-bit Long carries it: its 32 bits when it fits in 32 bits
// (signed or not), else 0 (a pointer of this process does not fit in a Long). A handler that
// leaves a Long as it was leaves the parameter whole.
LONG AsLong(std::intptr_t value);

}  // namespace vl::vlhook
