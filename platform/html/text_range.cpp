/*
 * Moves, grows, compares, selects and colours a span of a document's text, held as two positions
 * in the tree's stream. A call first asks Faulted whether it must fail, then checks names and that
 * any other range or element belongs to the same tree, and only then changes its own positions.
 * Those changes all end in SetSpan, which checks order and bounds; the unit moves reach it through
 * moveEndPoint and SetEndPoint. A control range keeps a list of nodes instead. Both kinds write
 * their selection into the shared tree under its mutex and ask for a repaint after releasing it.
 */
#include "platform/html/text_range.h"

#include <algorithm>
#include <string>

#include "platform/base/check.h"
#include "platform/base/text.h"
#include "platform/html/markup.h"
#include "platform/html/page_geometry.h"
#include "platform/html/range_commands.h"
#include "platform/html/tree.h"

namespace vl::html {
namespace {

using detail::Faulted;
using detail::Gap;
using detail::NodeId;
using detail::Unit;

// The name is `canonical` in any case; callers nearly always write it as given here, which
// is tested first, since walks name their unit on every step.
bool Names(std::u16string_view name, std::u16string_view canonical) {
    return name == canonical || text::EqualsNoCase(name, canonical);
}

std::optional<Unit> ParseUnit(std::u16string_view name) {
    if (Names(name, u"character")) return Unit::Character;
    if (Names(name, u"word")) return Unit::Word;
    if (Names(name, u"sentence")) return Unit::Sentence;
    return std::nullopt;
}

// Which end point of this range and of the other range a "XToY" name means.
struct EndPoints {
    // The word before "To" names this range's end point and the word after it the other's, so
    // "StartToEnd" gives {true, false}.
    bool mineIsStart, theirsIsStart;
};

std::optional<EndPoints> ParseHow(std::u16string_view how) {
    if (Names(how, u"StartToStart")) return EndPoints{true, true};
    if (Names(how, u"StartToEnd")) return EndPoints{true, false};
    if (Names(how, u"EndToStart")) return EndPoints{false, true};
    if (Names(how, u"EndToEnd")) return EndPoints{false, false};
    return std::nullopt;
}

// The innermost element open at a point of the merged sequence of tags and cells.
NodeId ContainerAt(const detail::Tree& tree, Gap g) {
    const auto& s = tree.stream();
    // Looks at whatever comes just before the gap. g.tag and g.cell count the tags and cells
    // before it, and a cell's tagPos is the number of tags before that cell; when that equals
    // g.tag, no tag lies between the cell and the gap. With one open tag and then one cell, {1, 1}
    // is decided by the cell, but {2, 1}, past the closing tag, by that tag.
    for (;;) {
        if (g.cell > 0 && s.cells[g.cell - 1].tagPos == g.tag) {  // a cell comes last
            const auto& cell = s.cells[g.cell - 1];
            switch (cell.kind) {
                case detail::CellKind::BlockBreak:
                    // A block break names no container, so step back over it and look again;
                    // g.cell drops each time, which ends the loop.
                    g = {cell.tagPos, g.cell - 1};
                    continue;
                case detail::CellKind::Object:
                case detail::CellKind::LineBreak:
                    return tree.parentOf(cell.node);
                default:
                    return cell.node;
            }
        }
        if (g.tag == 0) return tree.root();
        const auto& tag = s.tags[g.tag - 1];
        return tag.kind == detail::TagKind::Open ? tag.node : tree.parentOf(tag.node);
    }
}

NodeId RangeParent(const detail::Tree& tree, std::uint32_t start, std::uint32_t end) {
    const auto& s = tree.stream();
    if (s.size() == 0) return tree.body() != detail::kNoNode ? tree.body() : tree.root();
    // A collapsed range has no last cell: end - 1 would lie before the start, and would wrap round
    // at 0. At the very end no cell begins at `start` either, so the gap after the last one is
    // used.
    if (start == end)
        return ContainerAt(tree, start < s.size() ? s.beginOf(start) : s.endOf(s.size() - 1));
    return tree.commonAncestor(ContainerAt(tree, s.beginOf(start)),
                               ContainerAt(tree, s.endOf(end - 1)));
}

}  // namespace

std::shared_ptr<TextRange> SelectionRange::asTextRange() {
    if (Faulted(Op::SelectionRangeAsTextRange)) return nullptr;
    // The result shares ownership with this object and is null for a control range.
    // shared_from_this needs the object to be held by a shared_ptr already.
    return std::dynamic_pointer_cast<TextRange>(shared_from_this());
}

std::shared_ptr<ControlRange> SelectionRange::asControlRange() {
    if (Faulted(Op::SelectionRangeAsControlRange)) return nullptr;
    return std::dynamic_pointer_cast<ControlRange>(shared_from_this());
}

TextRange::TextRange(std::shared_ptr<detail::Tree> tree, std::uint32_t start, std::uint32_t end)
    : tree_(std::move(tree)) {
    // Runs after tree_ is initialized, because SetSpan reads the stream's size from it.
    SetSpan(start, end);
}

void TextRange::SetSpan(std::uint32_t start, std::uint32_t end) {
    VL_CHECK(start <= end, "a text range's start lies after its end");
    VL_CHECK(end <= tree_->stream().size(), "a text range ends past its document's text");
    start_ = start;
    end_ = end;
}

void TextRange::SetEndPoint(StartOrEnd which, std::uint32_t position) {
    // With the range at 4 to 8, a start set to 14 gives 14 to 14, and an end set to 2 gives 2 to
    // 2.
    if (which == StartOrEnd::Start)
        SetSpan(position, std::max(end_, position));
    else
        SetSpan(std::min(start_, position), position);
}

std::optional<std::u16string> TextRange::htmlText() const {
    if (Faulted(Op::RangeHtmlText)) return std::nullopt;
    return detail::RangeHtml(*tree_, start_, end_);
}

std::optional<std::u16string> TextRange::text() const {
    if (Faulted(Op::RangeText)) return std::nullopt;
    return tree_->stream().text(start_, end_);
}

std::shared_ptr<Element> TextRange::parentElement() const {
    if (Faulted(Op::RangeParentElement)) return nullptr;
    const NodeId parent = RangeParent(*tree_, start_, end_);
    if (parent == detail::kNoNode) return nullptr;
    return std::make_shared<Element>(tree_, parent);
}

std::shared_ptr<TextRange> TextRange::duplicate() const {
    if (Faulted(Op::RangeDuplicate)) return nullptr;
    return std::make_shared<TextRange>(tree_, start_, end_);
}

std::optional<bool> TextRange::inRange(const TextRange& other) const {
    if (Faulted(Op::RangeInRange) || other.tree_ != tree_) return std::nullopt;
    // A collapsed range at either edge counts as inside: 4 to 8 contains 8 to 8.
    return other.start_ >= start_ && other.end_ <= end_;
}

bool TextRange::collapse(bool toStart) {
    if (Faulted(Op::RangeCollapse)) return false;
    if (toStart)
        SetSpan(start_, start_);
    else
        SetSpan(end_, end_);
    return true;
}

std::optional<bool> TextRange::expand(std::u16string_view unitName) {
    if (Faulted(Op::RangeExpand)) return std::nullopt;
    const auto unit = ParseUnit(unitName);
    if (!unit) return std::nullopt;
    const auto& s = tree_->stream();
    // Nothing to grow to; the steps below rely on there being at least one unit.
    if (s.size() == 0) return false;
    std::uint32_t start = start_, end = end_;
    if (start_ == end_ && start_ == s.size()) {  // at the very end: the last unit
        start = s.prevBoundary(*unit, start_);
    } else if (start_ == end_) {  // the unit that starts at or contains the point
        if (!s.isBoundary(*unit, start_)) start = s.prevBoundary(*unit, start_);
        // Taken even when the point is on a boundary, or the range would stay empty. In "one two
        // three four", a point at 5 gives 4 to 8, and so does a point at 4.
        end = s.nextBoundary(*unit, start_);
    } else {
        // An end already on a boundary must stay, since prevBoundary and nextBoundary would step
        // on to a neighbouring unit. So 5 to 8 grows to 4 to 8, not to 4 to 14.
        if (!s.isBoundary(*unit, start_)) start = s.prevBoundary(*unit, start_);
        if (!s.isBoundary(*unit, end_)) end = s.nextBoundary(*unit, end_);
    }
    const bool changed = start != start_ || end != end_;
    SetSpan(start, end);
    return changed;
}

std::optional<long> TextRange::moveEndPoint(StartOrEnd which, std::u16string_view unitName,
                                            long count) {
    const auto unit = ParseUnit(unitName);
    if (!unit) return std::nullopt;
    const auto& s = tree_->stream();
    std::uint32_t p = which == StartOrEnd::Start ? start_ : end_;
    long moved = 0;
    if (*unit == Unit::Character) {
        // Worked out in long, so a move before the start goes negative instead of wrapping: 4 with
        // a count of -100 clamps to 0, and `moved` is -4.
        const long target = std::clamp(long(p) + count, 0L, long(s.size()));
        moved = target - long(p);
        p = std::uint32_t(target);
    } else if (count > 0) {
        // A step from inside a unit counts as a whole one: from 5 in "two ", the first step
        // reaches 8. Running out of text leaves `moved` short of `count`.
        for (; moved < count && p < s.size(); ++moved)
            p = s.nextBoundary(*unit, p);
    } else {
        // A count of 0 comes here too and takes no step.
        for (; moved > count && p > 0; --moved)
            p = s.prevBoundary(*unit, p);
    }
    SetEndPoint(which, p);
    return moved;
}

std::optional<long> TextRange::move(std::u16string_view unit, long count) {
    // The unit is checked before the collapse below, so an unknown name leaves the range as it
    // was.
    if (Faulted(Op::RangeMove) || !ParseUnit(unit)) return std::nullopt;
    SetSpan(start_, start_);
    const auto moved = moveEndPoint(StartOrEnd::Start, unit, count);
    // Moving the start back leaves the end behind: 4 to 4 moved by -1 word becomes 0 to 4, and
    // this makes it 0 to 0.
    SetSpan(start_, start_);
    return moved;
}

std::optional<long> TextRange::moveStart(std::u16string_view unit, long count) {
    if (Faulted(Op::RangeMoveStart)) return std::nullopt;
    return moveEndPoint(StartOrEnd::Start, unit, count);
}

std::optional<long> TextRange::moveEnd(std::u16string_view unit, long count) {
    if (Faulted(Op::RangeMoveEnd)) return std::nullopt;
    return moveEndPoint(StartOrEnd::End, unit, count);
}

bool TextRange::select() {
    if (Faulted(Op::RangeSelect)) return false;
    std::unique_lock lock(tree_->sharedStateMutex);  // the browser paints it on its own thread
    auto& selection = tree_->selection;
    // A collapsed range clears the selection, though its position is still stored.
    selection.kind = start_ == end_ ? detail::SelectionKind::None : detail::SelectionKind::Text;
    selection.start = start_;
    selection.end = end_;
    selection.control = detail::kNoNode;
    // Scrolling and the repaint request run without the mutex, which guards only the selection's
    // fields here.
    lock.unlock();
    bringIntoView();
    detail::AskForRepaint(*tree_);
    return true;
}

bool TextRange::moveToElementText(const Element& element) {
    if (Faulted(Op::RangeMoveToElementText) || element.tree() != tree_) return false;
    const auto& node = tree_->node(element.node());
    if (!node.rendered) return false;
    SetSpan(node.cellBegin, node.cellEnd);
    return true;
}

bool TextRange::setEndPoint(std::u16string_view how, const TextRange& other) {
    if (Faulted(Op::RangeSetEndPoint) || other.tree_ != tree_) return false;
    const auto points = ParseHow(how);
    if (!points) return false;
    const auto value = points->theirsIsStart ? other.start_ : other.end_;
    // With this range at 0 to 4 and the other at 8 to 14, "StartToEnd" puts the start at 14 and
    // drags the end there too.
    SetEndPoint(points->mineIsStart ? StartOrEnd::Start : StartOrEnd::End, value);
    return true;
}

std::optional<int> TextRange::compareEndPoints(std::u16string_view how,
                                               const TextRange& other) const {
    if (Faulted(Op::RangeCompareEndPoints) || other.tree_ != tree_) return std::nullopt;
    const auto points = ParseHow(how);
    if (!points) return std::nullopt;
    const auto mine = points->mineIsStart ? start_ : end_;
    const auto theirs = points->theirsIsStart ? other.start_ : other.end_;
    return mine < theirs ? -1 : mine > theirs ? 1 : 0;
}

std::optional<std::u16string> TextRange::getBookmark() const {
    if (Faulted(Op::RangeGetBookmark)) return std::nullopt;
    return detail::BookmarkOf({start_, end_});
}

std::optional<bool> TextRange::moveToBookmark(std::u16string_view bookmark) {
    if (Faulted(Op::RangeMoveToBookmark)) return std::nullopt;
    const auto span = detail::SpanOfBookmark(*tree_, bookmark);
    // A bookmark that gives no span answers false and leaves the range alone; an empty optional is
    // kept for a faulted call.
    if (!span) return false;
    SetSpan(span->start, span->end);
    return true;
}

std::optional<bool> TextRange::execCommand(std::u16string_view commandName, bool /*showUI*/,
                                           std::u16string_view value) {
    if (Faulted(Op::RangeExecCommand)) return std::nullopt;
    const auto command = detail::ParseColourCommand(commandName);
    if (!command || !detail::ApplyColour(*tree_, *command, start_, end_, value))
        return std::nullopt;
    return true;
}

std::optional<std::u16string> TextRange::queryCommandValue(std::u16string_view commandName) const {
    if (Faulted(Op::RangeQueryCommandValue)) return std::nullopt;
    const auto command = detail::ParseColourCommand(commandName);
    if (!command) return std::nullopt;
    const auto& f = tree_->formatting;
    const auto& colours = *command == detail::ColourCommand::BackColor ? f.back : f.fore;
    // This must come before colours[start_]: a collapsed range may sit at the end of the stream,
    // where there is no character to read.
    if (start_ == end_ || colours.empty()) return u"";
    const auto first = colours[start_];
    const bool uniform = std::all_of(colours.begin() + start_, colours.begin() + end_,
                                     [&](std::uint16_t c) { return c == first; });
    return uniform ? f.palette[first] : u"";
}

ControlRange::ControlRange(std::shared_ptr<detail::Tree> tree, std::vector<std::uint32_t> nodes)
    : tree_(std::move(tree)), nodes_(std::move(nodes)) {}

bool ControlRange::add(const Element& element) {
    if (Faulted(Op::ControlRangeAdd) || element.tree() != tree_) return false;
    const auto& node = tree_->node(element.node());
    if (!node.rendered || node.flow != detail::Flow::Object) return false;  // controls only
    // Duplicates are kept: an element added twice counts twice in length().
    nodes_.push_back(element.node());
    return true;
}

std::optional<long> ControlRange::length() const {
    if (Faulted(Op::ControlRangeLength)) return std::nullopt;
    return long(nodes_.size());
}

std::shared_ptr<Element> ControlRange::item(long index) const {
    if (Faulted(Op::ControlRangeItem)) return nullptr;
    if (index < 0 || std::size_t(index) >= nodes_.size()) return nullptr;
    return std::make_shared<Element>(tree_, nodes_[std::size_t(index)]);
}

bool ControlRange::select() {
    if (Faulted(Op::ControlRangeSelect) || nodes_.empty()) return false;
    const auto& node = tree_->node(nodes_.front());
    std::unique_lock lock(tree_->sharedStateMutex);
    // Later elements are left out of the selection, and unlike TextRange::select this does not
    // scroll the page.
    tree_->selection = {detail::SelectionKind::Control, node.cellBegin, node.cellEnd,
                        nodes_.front()};
    lock.unlock();
    detail::AskForRepaint(*tree_);
    return true;
}

}  // namespace vl::html
