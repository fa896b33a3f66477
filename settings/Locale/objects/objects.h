// The COM class of the prjLocale type library.
#pragma once

#include "interfaces/prjLocale.h"
#include "platform/vb/com_member.h"

namespace vl::locale {

// The class's ProgID is "prjLocale.clsLocale".
HRESULT CreateClsLocale(REFIID iid, void** object);

}  // namespace vl::locale
