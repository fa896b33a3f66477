// WinEvents: notifications that something happened to a window or to an accessible object in
// it, for whoever hooks them (the accessibility clients).
//
//   - The window system raises EVENT_OBJECT_FOCUS (object OBJID_CLIENT, child CHILDID_SELF) each
//     time the keyboard focus of any thread moves to a window, other programs' focus included;
//     a program that moves the focus among the accessible objects inside one window raises it
//     itself with NotifyWinEvent and the object's ids.
//   - Hooks are out of context: the procedure runs on the thread that set the hook, the next
//     time that thread pumps messages, as sent work (message_queue.h), in the order the events
//     happened. The thread that raised the event does not wait.
//   - A hook sees the events from eventMin to eventMax of the process and thread it names (0:
//     all), less its own thread's or process's with WINEVENT_SKIPOWNTHREAD or
//     WINEVENT_SKIPOWNPROCESS. An event's process and thread are its window's (for the model
//     desktop's programs, the program's), or the raising thread's when the event has no window.
//   - An event raised before UnhookWinEvent and not yet delivered is dropped.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/message_types.h"

namespace vl::win {

using HWINEVENTHOOK = std::uint32_t;

constexpr std::uint32_t EVENT_MIN = 0x00000001;
constexpr std::uint32_t EVENT_MAX = 0x7FFFFFFF;
constexpr std::uint32_t EVENT_SYSTEM_FOREGROUND = 0x0003;
constexpr std::uint32_t EVENT_OBJECT_FOCUS = 0x8005;

constexpr std::uint32_t WINEVENT_OUTOFCONTEXT = 0x0000;
constexpr std::uint32_t WINEVENT_SKIPOWNTHREAD = 0x0001;
constexpr std::uint32_t WINEVENT_SKIPOWNPROCESS = 0x0002;
constexpr std::uint32_t WINEVENT_INCONTEXT = 0x0004;

// Object ids of an event (more in platform/oleacc).
constexpr std::int32_t OBJID_WINDOW = 0;
constexpr std::int32_t OBJID_CLIENT = -4;
constexpr std::int32_t CHILDID_SELF = 0;

using WinEventProc =
    std::function<void(HWINEVENTHOOK hook, std::uint32_t event, HWND hwnd, std::int32_t idObject,
                       std::int32_t idChild, ThreadId eventThread, std::uint32_t time)>;

// Out-of-context hooks only: 0 with WINEVENT_INCONTEXT (which would load code into other
// processes; ERROR_INVALID_FLAGS), without a procedure (ERROR_INVALID_FILTER_PROC) or with
// eventMin above eventMax (ERROR_INVALID_PARAMETER). The calling thread gets its message queue.
HWINEVENTHOOK SetWinEventHook(std::uint32_t eventMin, std::uint32_t eventMax, WinEventProc proc,
                              ProcessId process, ThreadId thread, std::uint32_t flags);
// False for a handle that is not a hook (ERROR_INVALID_HANDLE).
bool UnhookWinEvent(HWINEVENTHOOK hook);
// Raises an event for the hooks that want it.
void NotifyWinEvent(std::uint32_t event, HWND hwnd, std::int32_t idObject, std::int32_t idChild);

}  // namespace vl::win
