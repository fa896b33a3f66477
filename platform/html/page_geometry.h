// Where an element of a page is on the screen: through the frames its page is in, to the
// window of the browser at the top. Internal to the module.
#pragma once

#include "platform/html/box.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

// The element's box in screen pixels; in window pixels of its own page's client area when no
// browser window shows the page.
Box ScreenBoxOf(Tree& tree, NodeId element);

}  // namespace vl::html::detail
