// How the main program's procedures meet run-time errors. Three pieces, used together:
//
// 1. The trap modes of platform/vb/trap.h, as each procedure is defined: vb::ResumeNext (skip
//    every error), vb::SkipMissingMember (skip 424 and 438 only) and vb::OnErrorGoTo (end the
//    procedure in its handler).
//
// 2. The shared message text. A handler that traps an error puts its description (sometimes after
//    a fixed prefix) into modMain.gstrMessage and calls modMain.HasMessage, which closes any
//    message window and says whether the trimmed text is blank; the procedure's definition says
//    whether a text that is not blank is then shown in the message window or only logged:
//
//        vb::OnErrorGoTo([&] { ...; },
//                        [&](const vb::ErrorInfo& e) { ShowMessage(p, e.description); });
//        LogAndGoOn(p, u"Form Load ", [&] { ...; });
//
// 3. Boundaries. Everything the world calls into the program (a form or control event, a timer
//    tick, a COM event, a settings-bus callback, the start itself) runs inside Contained: an error
//    that the procedure's own trap lets through (a procedure with no handler, an error raised in a
//    handler) is logged with its number and source and goes no further. Flags that a handler sets
//    and must clear (busy flags, re-entrancy guards) are held by a ScopedFlag, so that an error
//    leaving the handler cannot leave them set.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/base/hresult.h"
#include "platform/vb/error.h"
#include "platform/vb/trap.h"

namespace vl::app {

class Program;

// The shared message text, then the message window when HasMessage finds it not blank.
void ShowMessage(Program& program, std::u16string text);
// The shared message text, then Debug.WriteLog when HasMessage finds it not blank.
void LogMessage(Program& program, std::u16string text);

// Log and go on: the body runs under its own handler; at its first error the rest of the body is
// skipped, the error's description (after `prefix`) is logged through LogMessage, and the caller
// goes on. A body that answers a value answers its empty value then.
template <class Body>
auto LogAndGoOn(Program& program, std::u16string_view prefix, Body&& body) -> decltype(body()) {
    return vb::OnErrorGoTo(std::forward<Body>(body), [&](const vb::ErrorInfo& error) {
        LogMessage(program, std::u16string(prefix) + error.description);
        return decltype(body())();
    });
}

// "<where>: error <number> (<source>): <description>", the line a boundary logs.
std::u16string DescribeError(std::u16string_view where, const vb::ErrorInfo& error);
// Logs an error that reached a boundary (Debug.WriteLog); never throws.
void LogUncontained(Program& program, std::u16string_view where,
                    const vb::ErrorInfo& error) noexcept;

// Runs an event, tick or callback; whatever it raises ends there and is logged.
template <class Body>
void Contained(Program& program, std::u16string_view where, Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        LogUncontained(program, where, vb::CurrentErrorInfo());
    }
}

// The same for a COM event or callback, which answers S_OK either way: the firing component is
// not told about the program's own errors.
template <class Body>
HRESULT ContainedCall(Program& program, std::u16string_view where, Body&& body) noexcept {
    Contained(program, where, std::forward<Body>(body));
    return S_OK;
}

// A flag that the scope sets now and clears when it ends, however it ends.
class [[nodiscard]] ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

// Runs `action` when the scope ends, however it ends (clean-ups that are not a single flag).
template <class Action>
class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(Action action) : action_(std::move(action)) {}
    ~ScopeExit() { action_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action action_;
};

}  // namespace vl::app
