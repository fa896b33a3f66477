// Document's view: the element at a point, scrolling, the view's size.
#include <algorithm>

#include "platform/html/document.h"
#include "platform/html/tree.h"
#include "platform/html/view.h"

namespace vl::html {

using detail::Faulted;

std::shared_ptr<Element> Document::elementFromPoint(long x, long y) const {
    if (Faulted(Op::DocumentElementFromPoint)) return nullptr;
    const detail::View view(*tree_);
    // The point is tested in client coordinates, before the conversion, so one outside the view
    // finds nothing even where the page has an element.
    if (!view.inView(x, y)) return nullptr;
    const auto at = view.fromClient(x, y);
    const auto element = view.layout().elementAt(at.x, at.y);
    if (!element) return nullptr;
    return std::make_shared<Element>(tree_, *element);
}

std::optional<long> Document::scrollLeft() const {
    if (Faulted(Op::DocumentScrollLeft)) return std::nullopt;
    return detail::View(*tree_).scrollX();
}

std::optional<long> Document::scrollTop() const {
    if (Faulted(Op::DocumentScrollTop)) return std::nullopt;
    return detail::View(*tree_).scrollY();
}

void Document::scrollTo(long x, long y) {
    // A long can be wider than an int, so the value is limited before it is narrowed:
    // 5,000,000,000 becomes 1,073,741,824 and does not wrap.
    detail::View(*tree_).scrollTo(int(std::clamp(x, -1L << 30, 1L << 30)),
                                  int(std::clamp(y, -1L << 30, 1L << 30)));
}

void Document::resizeView(long width, long height) {
    std::lock_guard lock(tree_->sharedStateMutex);
    // The three fields change together under the mutex. Sizes are kept from 0 to 1,048,576, so a
    // width of -5 becomes 0.
    auto& view = tree_->view;
    view.sized = true;
    view.width = int(std::clamp(width, 0L, 1L << 20));
    view.height = int(std::clamp(height, 0L, 1L << 20));
}

}  // namespace vl::html
