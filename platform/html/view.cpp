/*
 * Gives one geometry call a consistent picture of the page and converts boxes and points between
 * document, client and window coordinates. Constructing a View reads the zoom, works out the
 * view's size, remakes the tree's cached layout if it no longer fits, and copies layout and scroll
 * position out under the tree's lock. The conversions then work from those copies without locking.
 * Scrolling writes back to the tree under the same lock.
 */
#include "platform/html/view.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "platform/base/guarded.h"
#include "platform/html/browser_state.h"
#include "platform/html/page_geometry.h"
#include "platform/win/registry.h"

namespace vl::html::detail {
namespace {

struct WindowSize {
    int width = 0, height = 0;
};

// The view's size in window pixels.
WindowSize ViewSize(Tree& tree, double zoom) {
    WindowSize given;
    bool sized = false;
    {
        // Released before a parent's View is built below, so this tree's lock is not held while
        // the parent's is taken.
        std::lock_guard lock(tree.sharedStateMutex);
        sized = tree.view.sized;
        given = {tree.view.width, tree.view.height};
    }
    if (sized) return given;
    if (const auto host = tree.host.lock()) {
        if (host->window) return {host->window->clientWidth(), host->window->clientHeight()};
        if (const auto parent = host->parent.lock()) {
            // Recurses outwards: the parent's View sizes its own page the same way.
            const View outer(*parent);
            const Box frame = outer.layout().elementBox(host->frameElement);
            return {int(std::lround(frame.width() * zoom)),
                    int(std::lround(frame.height() * zoom))};
        }
    }
    return given;
}

}  // namespace

double ZoomFromRegistry() {
    namespace reg = win::registry;
    // Every geometry call asks: the value is read again only when the registry may have changed,
    // which the change stamp answers without a look at the hive files.
    struct Read {
        std::optional<reg::ChangeStamp> stamp;
        double zoom = 1.0;
    };
    static auto* last = new Guarded<Read>;   // threads may outlive static destruction
    auto stamp = reg::CurrentChangeStamp();  // before the read: a change during it is seen next
    const auto locked = last->Lock();
    if (locked->stamp != stamp) {
        const auto factor = reg::ReadDword(
            reg::HKEY_CURRENT_USER, u"Software\\Microsoft\\Internet Explorer\\Zoom", u"ZoomFactor");
        // 125000 gives 1.25; the fallback to 1.0 also keeps the divisions by the zoom defined.
        locked->zoom = factor && *factor > 0 ? *factor / 100000.0 : 1.0;
        locked->stamp = std::move(stamp);
    }
    return locked->zoom;
}

View::View(Tree& tree) : tree_(tree), zoom_(ZoomFromRegistry()) {
    // Must come before the lock below, since ViewSize takes the same non-recursive mutex.
    const auto size = ViewSize(tree, zoom_);
    const int width = int(size.width / zoom_), height = int(size.height / zoom_);
    auto metrics = CurrentFontMetrics();
    std::lock_guard lock(tree.sharedStateMutex);
    auto& v = tree.view;
    if (!v.layout || v.layoutWidth != width || v.layoutHeight != height ||
        v.layoutMetrics != metrics.get()) {
        v.layout = std::make_shared<const Layout>(tree, width, height, metrics);
        v.layoutWidth = width;
        v.layoutHeight = height;
        v.layoutMetrics = metrics.get();
        // Needs the new layout already stored, as its page size sets the limits; the old position
        // may lie past them.
        clampScroll(v.scrollX, v.scrollY);
    }
    layout_ = v.layout;
    scrollX_ = v.scrollX;
    scrollY_ = v.scrollY;
}

Box View::clientBox(const Box& d) const {
    return {d.left - scrollX(), d.top - scrollY(), d.right - scrollX(), d.bottom - scrollY()};
}

// Rounds each edge, not the width, so boxes that share an edge still share it: at zoom 1.25, edges
// 10 and 13 become 13 and 16.
Box View::windowBox(const Box& d) const {
    const Box c = clientBox(d);
    const auto scale = [&](int v) { return int(std::lround(v * zoom_)); };
    return {scale(c.left), scale(c.top), scale(c.right), scale(c.bottom)};
}

Point View::fromClient(double x, double y) const {
    return {x + scrollX(), y + scrollY()};
}

Point View::fromWindow(double x, double y) const {
    return fromClient(x / zoom_, y / zoom_);
}

bool View::inView(double x, double y) const {
    const Layout& l = layout();
    return x >= 0 && y >= 0 && x < l.viewWidth() && y < l.viewHeight();
}

void View::clampScroll(int x, int y) {
    const Layout& l = *tree_.view.layout;
    // The inner max keeps the upper bound from going below 0 when the page is narrower than the
    // view.
    tree_.view.scrollX = std::clamp(x, 0, std::max(0, l.pageWidth() - l.viewWidth()));
    tree_.view.scrollY = std::clamp(y, 0, std::max(0, l.pageHeight() - l.viewHeight()));
}

void View::scrollTo(int x, int y) {
    {
        std::lock_guard lock(tree_.sharedStateMutex);
        clampScroll(x, y);
        // Compared after clamping, so scrolling further down from the bottom asks for no repaint.
        if (tree_.view.scrollX == scrollX_ && tree_.view.scrollY == scrollY_) return;
        scrollX_ = tree_.view.scrollX;
        scrollY_ = tree_.view.scrollY;
    }
    AskForRepaint(tree_);
}

}  // namespace vl::html::detail
