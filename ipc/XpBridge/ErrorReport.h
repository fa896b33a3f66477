// How the exports end: their result goes to the error report (which writes only failures) under
// the export's name, and is returned.
#pragma once

#include "ipc/XpBridge/XpBridge.h"

namespace vl::xp {

inline LONG Reported(LONG hr, const OLECHAR* function) {
    XPLogEntryPointError(hr, function);
    return hr;
}

}  // namespace vl::xp
