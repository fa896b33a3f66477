// Translucent windows: the outermost visible window that holds the given one is made layered
// and given a constant opacity.
#pragma once

#include <cstdint>

#include "platform/win/message_types.h"

namespace vl::vlpopup {

// Opacity 0 (invisible) to 255 (opaque). True when the layered attributes were set.
bool SetTranslucency(win::HWND hwnd, std::uint8_t opacity);

}  // namespace vl::vlpopup
