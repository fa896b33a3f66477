// TextRange's geometry: rectangles, metrics, moveToPoint and scrollIntoView.
#include "platform/html/rect.h"
#include "platform/html/text_range.h"
#include "platform/html/tree.h"
#include "platform/html/view.h"

namespace vl::html {
namespace {

using detail::Box;
using detail::Faulted;
using detail::View;

// The range's line boxes in the document, and the caret box after a final line break.
struct RangeBoxes {
    std::vector<Box> lines;
    std::optional<Box> trailing;
};

RangeBoxes BoxesOf(const View& view, std::uint32_t start, std::uint32_t end) {
    const auto& layout = view.layout();
    RangeBoxes out{layout.fragments(start, end), std::nullopt};
    if (end > start && layout.tree().stream().isBreak(end - 1)) out.trailing = layout.caret(end);
    return out;
}

// The box around the range's lines in window pixels; a collapsed range's caret.
Box Bounds(const View& view, std::uint32_t start, std::uint32_t end) {
    const auto lines = view.layout().fragments(start, end);
    if (lines.empty()) return view.windowBox(view.layout().caret(start));
    Box box = lines.front();
    for (const Box& b : lines)
        box = box.united(b);
    return view.windowBox(box);
}

// The top-left corner of the range's first rectangle, in window pixels.
Box First(const View& view, std::uint32_t start, std::uint32_t end) {
    const auto lines = view.layout().fragments(start, end);
    return view.windowBox(lines.empty() ? view.layout().caret(start) : lines.front());
}

// The least move of `from` that brings [low, high) within a view `size` long; the low end wins
// where the span is longer than the view.
int LeastScroll(int from, int low, int high, int size) {
    if (high - low > size || low < from) return low;
    if (high > from + size) return high - size;
    return from;
}

}  // namespace

std::shared_ptr<RectCollection> TextRange::getClientRects() const {
    if (Faulted(Op::RangeGetClientRects)) return nullptr;
    const View view(*tree_);
    const auto boxes = BoxesOf(view, start_, end_);
    std::vector<RectCollection::Sides> rects;
    for (const Box& b : boxes.lines) {
        const Box w = view.windowBox(b);
        rects.push_back({w.left, w.top, w.right, w.bottom});
    }
    if (boxes.trailing) {
        const Box w = view.windowBox(*boxes.trailing);
        rects.push_back({w.left, w.top, w.right, w.bottom});
    }
    return std::make_shared<RectCollection>(std::move(rects));
}

std::optional<long> TextRange::boundingLeft() const {
    if (Faulted(Op::RangeBoundingLeft)) return std::nullopt;
    return Bounds(View(*tree_), start_, end_).left;
}

std::optional<long> TextRange::boundingTop() const {
    if (Faulted(Op::RangeBoundingTop)) return std::nullopt;
    return Bounds(View(*tree_), start_, end_).top;
}

std::optional<long> TextRange::boundingWidth() const {
    if (Faulted(Op::RangeBoundingWidth)) return std::nullopt;
    return Bounds(View(*tree_), start_, end_).width();
}

std::optional<long> TextRange::boundingHeight() const {
    if (Faulted(Op::RangeBoundingHeight)) return std::nullopt;
    return Bounds(View(*tree_), start_, end_).height();
}

std::optional<long> TextRange::offsetLeft() const {
    if (Faulted(Op::RangeOffsetLeft)) return std::nullopt;
    return First(View(*tree_), start_, end_).left;
}

std::optional<long> TextRange::offsetTop() const {
    if (Faulted(Op::RangeOffsetTop)) return std::nullopt;
    return First(View(*tree_), start_, end_).top;
}

bool TextRange::moveToPoint(long x, long y) {
    if (Faulted(Op::RangeMoveToPoint)) return false;
    const View view(*tree_);
    const double clientX = x / view.zoom(), clientY = y / view.zoom();
    const auto at = view.fromWindow(x, y);
    // Right of the view, only over a character of a line that reaches past it (a long
    // preformatted line, a token wider than the window): the page is hit-tested there, so a point
    // over such a token lands in it wherever the token is.
    const bool pastRight = clientX >= view.layout().viewWidth() && view.inView(0, clientY) &&
                           view.layout().cellAt(at.x, at.y);
    if (!view.inView(clientX, clientY) && !pastRight) return false;
    const auto caret = view.layout().caretAt(at.x, at.y);
    if (!caret) return false;
    SetSpan(*caret, *caret);
    return true;
}

bool TextRange::scrollIntoView(bool alignToTop) {
    if (Faulted(Op::RangeScrollIntoView)) return false;
    tree_->scrolls.push_back({start_, end_, alignToTop});
    View view(*tree_);
    const auto& layout = view.layout();
    const auto lines = layout.fragments(start_, end_);
    const Box first = lines.empty() ? layout.caret(start_) : lines.front();
    const Box last = lines.empty() ? first : lines.back();
    view.scrollTo(view.scrollX(), alignToTop ? first.top : last.bottom - layout.viewHeight());
    return true;
}

void TextRange::bringIntoView() {
    View view(*tree_);
    const auto& layout = view.layout();
    const auto lines = layout.fragments(start_, end_);
    Box box = lines.empty() ? layout.caret(start_) : lines.front();
    for (const Box& b : lines)
        box = box.united(b);
    view.scrollTo(LeastScroll(view.scrollX(), box.left, box.right, layout.viewWidth()),
                  LeastScroll(view.scrollY(), box.top, box.bottom, layout.viewHeight()));
}

}  // namespace vl::html
