// The boundary between the control and the page's document model. A document call can fail
// (an empty answer) or raise an error, as the platform's call wrappers raise one; the control
// raises nothing to its host, so every call that may raise runs inside `Contained`, which turns
// anything raised into the caller's failure value.
#pragma once

#include <utility>

namespace vl::htmlctrl {

template <class Result, class Call>
Result Contained(Result failed, Call&& call) noexcept {
    try {
        return std::forward<Call>(call)();
    } catch (...) {
        return failed;
    }
}

}  // namespace vl::htmlctrl
