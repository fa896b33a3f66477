// The main program's wait, as the toolbar carries a copy of it.
#pragma once

namespace vl::toolbar {

// Waits until that many seconds have passed on the layer's clock, dispatching no window message
// meanwhile.
void Pause(double seconds);

}  // namespace vl::toolbar
