// A value, or the error that kept the call from giving one: in place of "an empty optional (or a
// null pointer) and an error out-parameter", so that the error travels with the failure and
// cannot be forgotten or read after a success.
//
//   Result<NamedEvent, LSTATUS> Open(std::u16string_view name);   // the call
//   ...
//   if (name.empty()) return Failure(ERROR_INVALID_NAME);           // inside it
//   return NamedEvent(...);
//
//   auto event = NamedEvent::Open(u"qlComEvt1");                    // a caller
//   if (!event) return event.error();
//   event->Set();
//
// value(), operator* and operator-> need a value, error() needs a failure: asking for the wrong
// one stops the process with a message, in every build (it costs one comparison).
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "platform/base/check.h"

namespace vl {

// What a failing call returns; converts to any Result whose error type it fits. The constructor
// makes Failure(x) work where a compiler cannot yet make an aggregate from parentheses.
template <typename E>
struct Failure {
    explicit Failure(E e) : error(std::move(e)) {}
    E error;
};
template <typename E>
Failure(E) -> Failure<E>;

namespace detail {
// What a Result of T makes its value from: anything but another Result of the same kind.
template <typename U, typename T, typename Self>
concept MakesValue =
    std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Self>;
}  // namespace detail

template <typename T, typename E>
class [[nodiscard]] Result {
public:
    // A success: anything T can be made from (a derived unique_ptr for a base one, ...).
    template <detail::MakesValue<T, Result> U = T>
    Result(U&& value) : value_(std::forward<U>(value)) {}
    template <typename G>
    Result(Failure<G> failure) : error_(std::move(failure.error)) {}

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }

    T& value() & { return Checked(), *value_; }
    const T& value() const& { return Checked(), *value_; }
    T&& value() && { return Checked(), std::move(*value_); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const {
        if (has_value())
            detail::CheckFailed("!has_value()", "the error of a call that succeeded", __FILE__,
                                __LINE__);
        return error_;
    }

    // A success that holds this value (as for an optional).
    friend bool operator==(const Result& result, const T& value) {
        return result.has_value() && *result.value_ == value;
    }

private:
    void Checked() const {
        if (!has_value())
            detail::CheckFailed("has_value()", "the value of a call that failed", __FILE__,
                                __LINE__);
    }

    std::optional<T> value_;
    E error_{};
};

}  // namespace vl
