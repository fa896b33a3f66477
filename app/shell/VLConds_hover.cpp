// The hover reader's page readers: the unit under the pointer, read once or continuously.
#include "app/shell/Program.h"
#include "app/shell/VLConds.h"

namespace vl::app {

bool VLConds::OnceReadIE(win::POINT /*point*/, win::HWND /*window*/) {
    program_.laterParts.Run(u"access.OnceReadIE");
    return false;
}

void VLConds::ContinuousReadIE(win::HWND /*window*/, win::HWND /*topWindow*/,
                               win::POINT /*point*/) {
    program_.laterParts.Run(u"access.ContinuousReadIE");
}

void VLConds::ContinuousHoverIE(win::HWND /*window*/, win::HWND /*topWindow*/,
                                win::POINT /*point*/) {
    program_.laterParts.Run(u"access.ContinuousHoverIE");
}

}  // namespace vl::app
