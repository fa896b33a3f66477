// Element's geometry: its bounding rectangle and offsets; the accessible object of equations.
#include "platform/html/accessible.h"
#include "platform/html/element.h"
#include "platform/html/equation_plugin.h"
#include "platform/html/page_geometry.h"
#include "platform/html/rect.h"
#include "platform/html/tree.h"
#include "platform/html/view.h"

namespace vl::html {
namespace {

using detail::Box;
using detail::Faulted;

// The element's box in the document; empty at 0, 0 when it is not shown.
Box DocumentBox(detail::Tree& tree, detail::NodeId node, const detail::View& view) {
    // The root and the body have a box even when they are not marked as rendered. For other
    // unrendered nodes the layout is not asked at all, and the default box stands for "not shown".
    const bool shown = tree.node(node).rendered || node == tree.root() || node == tree.body();
    return shown ? view.layout().elementBox(node) : Box{};
}

}  // namespace

std::shared_ptr<Rect> Element::getBoundingClientRect() const {
    if (Faulted(Op::ElementGetBoundingClientRect)) return nullptr;
    const detail::View view(*tree_);
    const Box box = DocumentBox(*tree_, node_, view);
    // The empty box is left as it is: converting it to client coordinates would move it away from
    // 0, 0 on a scrolled page.
    const Box client = box == Box{} ? box : view.clientBox(box);
    return std::make_shared<Rect>(client.left, client.top, client.right, client.bottom);
}

std::optional<long> Element::offsetLeft() const {
    if (Faulted(Op::ElementOffsetLeft)) return std::nullopt;
    // Offsets use the box in the page without the client conversion, so scrolling changes
    // getBoundingClientRect but not these.
    return DocumentBox(*tree_, node_, detail::View(*tree_)).left;
}

std::optional<long> Element::offsetTop() const {
    if (Faulted(Op::ElementOffsetTop)) return std::nullopt;
    return DocumentBox(*tree_, node_, detail::View(*tree_)).top;
}

std::optional<long> Element::offsetWidth() const {
    if (Faulted(Op::ElementOffsetWidth)) return std::nullopt;
    // An element that is not shown has the default box, so its width is 0; nullopt is kept for a
    // fault.
    return DocumentBox(*tree_, node_, detail::View(*tree_)).width();
}

std::optional<long> Element::offsetHeight() const {
    if (Faulted(Op::ElementOffsetHeight)) return std::nullopt;
    return DocumentBox(*tree_, node_, detail::View(*tree_)).height();
}

std::shared_ptr<Accessible> Element::asAccessible() const {
    if (Faulted(Op::ElementAsAccessible)) return nullptr;
    auto equation = detail::BindEquation(tree_, node_);
    // An element that BindEquation finds no equation for has no accessible object, and its screen
    // box is not worked out.
    if (!equation) return nullptr;
    const Box box = detail::ScreenBoxOf(*tree_, node_);
    // The location is in screen coordinates and given as left, top, width and height, unlike the
    // client rectangle's four edges: edges 10, 20, 110, 50 give 10, 20, 100, 30.
    return std::make_shared<Accessible>(
        AccessibleInfo{kRoleEquation, u"", u"", {box.left, box.top, box.width(), box.height()}},
        std::move(equation));
}

}  // namespace vl::html
