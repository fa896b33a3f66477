// The calling thread's last system error code, as the platform keeps it: layer calls that fail
// set it (a Win32 error number), so a caller that only learns "it failed" can still report why.
// Calls that succeed leave it as it was.
#pragma once

#include "platform/base/hresult.h"

namespace vl::win {

LSTATUS GetLastError();
void SetLastError(LSTATUS error);

}  // namespace vl::win
