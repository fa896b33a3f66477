// clsToolbar, the toolbar's COM object. It drives the process's toolbar window (built at the
// first operation that needs it) and, once connected to the window by one of the operations
// that connect, turns the window's buttons into its events. Releasing it closes the window and
// with it the screen mask.
#pragma once

#include "interfaces/prjToolbar.h"

namespace vl::toolbar {

inline constexpr std::u16string_view kToolbarProgId = u"Toolbar.clsToolbar";

HRESULT CreateClsToolbar(REFIID iid, void** object);

}  // namespace vl::toolbar
