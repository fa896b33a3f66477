#include "platform/win/last_error.h"

namespace vl::win {
namespace {

thread_local LSTATUS tLastError = ERROR_SUCCESS;

}  // namespace

LSTATUS GetLastError() {
    return tLastError;
}

void SetLastError(LSTATUS error) {
    tLastError = error;
}

}  // namespace vl::win
