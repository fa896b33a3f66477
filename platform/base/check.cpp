/*
 * Prints a failed check to stderr and aborts, flushing first because abort() need not flush open
 * streams.
 */
#include "platform/base/check.h"

#include <cstdio>
#include <cstdlib>

namespace vl::detail {

void CheckFailed(const char* condition, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", file, line, message, condition);
    std::fflush(stderr);
    std::abort();
}

}  // namespace vl::detail
