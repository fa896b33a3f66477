// The three ways the forms-language components trap run-time errors, so that each procedure reads
// like its definition:
//
//   skip every error and go on ("On Error Resume Next"):
//       vb::ResumeNext next;
//       next([&] { a(); });          // a failing statement leaves its error in Err()
//       next([&] { b(); });          // and the next one runs
//
//   skip "object required" (424) and "member not supported" (438) only; any other error ends
//   the procedure and reaches its caller:
//       vb::SkipMissingMember skip;
//       skip([&] { host.Refresh(); });
//
//   end the procedure in its handler ("On Error GoTo Handler"):
//       return vb::OnErrorGoTo([&] { ...; return value; },
//                              [&](const vb::ErrorInfo& e) { ...; return neutral; });
#pragma once

#include <utility>

#include "platform/vb/error.h"

namespace vl::vb {

class ResumeNext {
public:
    // Runs one statement. An error is stored in Err() and skipped; false when one occurred.
    template <class Statement>
    bool operator()(Statement&& statement) noexcept {
        try {
            std::forward<Statement>(statement)();
            return true;
        } catch (...) {
            Err().Set(CurrentErrorInfo());
            return false;
        }
    }
};

class SkipMissingMember {
public:
    // Runs one statement. Errors 424 and 438 are stored in Err() and skipped (false); any other
    // error propagates.
    template <class Statement>
    bool operator()(Statement&& statement) {
        try {
            std::forward<Statement>(statement)();
            return true;
        } catch (...) {
            auto info = CurrentErrorInfo();
            if (info.number != kObjectRequired && info.number != kObjectDoesNotSupportMember) throw;
            Err().Set(std::move(info));
            return false;
        }
    }
};

// Runs one statement and answers the number of the error it raised, 0 when it ran through
// (the "Resume Next, then look at Err.Number" idiom). Err() is left as it was.
template <class Statement>
std::int32_t ErrorNumberOf(Statement&& statement) noexcept {
    try {
        std::forward<Statement>(statement)();
        return 0;
    } catch (...) {
        return CurrentErrorInfo().number;
    }
}

// Runs the body; at its first error the error is stored in Err() and the handler runs in place of
// the rest of the body. The result is the body's, or the handler's after an error. An error raised
// by the handler itself reaches the caller.
template <class Body, class Handler>
auto OnErrorGoTo(Body&& body, Handler&& handler) -> decltype(body()) {
    ErrorInfo info;
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        info = CurrentErrorInfo();
    }
    Err().Set(info);
    return std::forward<Handler>(handler)(std::as_const(info));
}

}  // namespace vl::vb
