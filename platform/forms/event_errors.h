// Errors that a timer's or a socket's event handler lets out. Those events come from the thread's
// message loop, where no caller waits who could take the error: it ends at the dispatch, is
// reported, and the loop goes on (let out, it would end the process). The control raises the
// same event again on its next tick or notification.
//
// A report goes to the newest receiver that the thread running the event made and still holds;
// the main program makes one that logs such an error as it logs its other run-time errors. With
// none, the report is one line on standard error.
//
//     const auto reporting = vl::forms::ReportEventErrors(
//         [&](std::u16string_view where, const vl::vb::ErrorInfo& error) { log(where, error); });
//     // ... "frmMain.tmrPoll_Timer" with the error's number, source and description
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/vb/error.h"

namespace vl::forms {

// `where` names the event as its handler is named: "<form>.<control>_<event>", with the
// element's index as "<control>(<index>)" for a control array's element.
using EventErrorReceiver =
    std::function<void(std::u16string_view where, const vb::ErrorInfo& error)>;

// Reports of this thread's events go to `receiver` while the answer is held (and no newer one is).
// The receiver runs on this thread; an error it raises is dropped.
[[nodiscard]] std::shared_ptr<void> ReportEventErrors(EventErrorReceiver receiver);

namespace detail {
// Reports the error in flight (call it inside a catch block) for the event `where`.
void ReportEventError(std::u16string_view where) noexcept;
}  // namespace detail

}  // namespace vl::forms
