// VL_CHECK(condition, message): an invariant the code relies on, checked where it is kept.
//
// In debug builds (NDEBUG not defined) and sanitizer builds (VOCALINE_CHECKS defined) a check
// that fails prints the condition, the message and the place to stderr and aborts the process, so
// a broken invariant stops where it is broken rather than corrupting what follows. In release
// builds the condition is not evaluated (it must have no side effects) and costs nothing.
//
//   VL_CHECK(start <= end, "a range's start lies after its end");
#pragma once

namespace vl {

#if !defined(NDEBUG) || defined(VOCALINE_CHECKS)
inline constexpr bool kChecksEnabled = true;
#else
inline constexpr bool kChecksEnabled = false;
#endif

namespace detail {
[[noreturn]] void CheckFailed(const char* condition, const char* message, const char* file,
                              int line);
}  // namespace detail

}  // namespace vl

#if !defined(NDEBUG) || defined(VOCALINE_CHECKS)
#define VL_CHECK(condition, message) \
    ((condition) ? void(0) : ::vl::detail::CheckFailed(#condition, message, __FILE__, __LINE__))
#else
#define VL_CHECK(condition, message) ((void)sizeof(!(condition)))
#endif
