/*
 * Climbs from a page to the pages that embed it, through the weak host and parent links, until a
 * host with a window is found. ScreenBoxOf moves a box one frame further out at each step, while
 * AskForRepaint only looks for the window. Both give up after 17 hosts, so a cycle of links cannot
 * hang them.
 */
#include "platform/html/page_geometry.h"

#include "platform/html/browser_state.h"
#include "platform/html/view.h"

namespace vl::html::detail {
namespace {

Box Shifted(Box b, int dx, int dy) {
    return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
}

}  // namespace

Box ScreenBoxOf(Tree& tree, NodeId element) {
    Box box;
    {
        const View view(tree);
        box = view.windowBox(view.layout().elementBox(element));
    }
    auto host = tree.host.lock();
    for (int depth = 0; host && depth <= 16; ++depth) {
        if (host->window)
            return Shifted(box, host->window->clientLeftOnScreen(),
                           host->window->clientTopOnScreen());
        const auto parent = host->parent.lock();
        if (!parent) break;
        const View view(*parent);
        const Box frame = view.windowBox(view.layout().elementBox(host->frameElement));
        // The frame's box is in its parent's window pixels: a left of 10 in a frame at 100 becomes
        // 110 there.
        box = Shifted(box, frame.left, frame.top);
        host = parent->host.lock();
    }
    return box;
}

std::shared_ptr<Tree> FramePageOf(const Tree& page, NodeId element) {
    std::shared_ptr<BrowserState> frame;
    {
        // The lock covers only the scan; page() is called on the copied pointer after its release.
        std::lock_guard lock(page.sharedStateMutex);
        for (const auto& e : page.embeddings)
            if (e.element == element) frame = e.browser;
    }
    return frame ? frame->page() : nullptr;
}

void AskForRepaint(const Tree& page) {
    auto host = page.host.lock();
    for (int depth = 0; host && depth <= 16; ++depth) {
        if (host->window) {
            host->window->invalidate();
            return;
        }
        const auto parent = host->parent.lock();
        host = parent ? parent->host.lock() : nullptr;
    }
}

}  // namespace vl::html::detail
