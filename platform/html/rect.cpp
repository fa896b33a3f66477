/*
 * Answers reads of rectangle sides copied in at construction, so later layout changes do not reach
 * them. Every read first asks Faulted about its own operation and gives nothing when that says so.
 */
#include "platform/html/rect.h"

namespace vl::html {

using detail::Faulted;

Rect::Rect(long left, long top, long right, long bottom)
    : left_(left), top_(top), right_(right), bottom_(bottom) {}

std::optional<long> Rect::left() const {
    if (Faulted(Op::RectLeft)) return std::nullopt;
    return left_;
}

std::optional<long> Rect::top() const {
    if (Faulted(Op::RectTop)) return std::nullopt;
    return top_;
}

std::optional<long> Rect::right() const {
    if (Faulted(Op::RectRight)) return std::nullopt;
    return right_;
}

std::optional<long> Rect::bottom() const {
    if (Faulted(Op::RectBottom)) return std::nullopt;
    return bottom_;
}

RectCollection::RectCollection(std::vector<Sides> rects) : rects_(std::move(rects)) {}

std::optional<long> RectCollection::length() const {
    if (Faulted(Op::RectCollectionLength)) return std::nullopt;
    return long(rects_.size());
}

std::shared_ptr<Rect> RectCollection::item(long index) const {
    if (Faulted(Op::RectCollectionItem)) return nullptr;
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || std::size_t(index) >= rects_.size()) return nullptr;
    const Sides& r = rects_[std::size_t(index)];
    // A new object at each call: two calls with one index share nothing, and the result outlives
    // the collection.
    return std::make_shared<Rect>(r.left, r.top, r.right, r.bottom);
}

}  // namespace vl::html
