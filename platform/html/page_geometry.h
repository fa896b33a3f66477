// Where an element of a page is on the screen: through the frames its page is in, to the
// window of the browser at the top; and that window's repainting. Internal to the module.
#pragma once

#include <memory>

#include "platform/html/box.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

// The element's box in screen pixels; in window pixels of its own page's client area when no
// browser window shows the page.
Box ScreenBoxOf(Tree& tree, NodeId element);

// The page a frame element shows; null for another element or a frame without a page.
std::shared_ptr<Tree> FramePageOf(const Tree& page, NodeId element);

// The page changed how it looks (colours, scrolling): the window at the top of its browsers,
// if any, is to paint it again.
void AskForRepaint(const Tree& page);

}  // namespace vl::html::detail
