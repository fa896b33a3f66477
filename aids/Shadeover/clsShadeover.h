// clsShadeover, the mask's COM object: the mode (the two bands or the underline), the user's
// switch and the Showing flag are its own; the three windows belong to the process and close
// when the last object goes, so a released mask never stays over the screen.
#pragma once

#include "interfaces/Shadeover.h"

namespace vl::shadeover {

inline constexpr std::u16string_view kShadeoverProgId = u"Shadeover.clsShadeover";

HRESULT CreateClsShadeover(REFIID iid, void** object);

}  // namespace vl::shadeover
