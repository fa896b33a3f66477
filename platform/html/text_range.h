// Text ranges over a document's text stream, and control ranges.
//
// A range is two positions in the stream (see README.md for what the stream holds and for the
// unit rules). Units are "character", "word" and "sentence"; end points are "StartToStart",
// "StartToEnd", "EndToStart" and "EndToEnd"; both are compared without regard to case, and any
// other name fails the call. Moves are clamped at the ends of the stream and answer the number
// of units actually moved. Moving a start past the end drags the end along, and the reverse.
// Operations between ranges of different documents fail.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/html/element.h"

namespace vl::html {

class TextRange;
class ControlRange;
class RectCollection;

// What a selection's createRange gives: a text range or a control range.
class SelectionRange : public std::enable_shared_from_this<SelectionRange> {
public:
    virtual ~SelectionRange() = default;
    std::shared_ptr<TextRange> asTextRange();
    std::shared_ptr<ControlRange> asControlRange();
};

// Which end of a range a call is about.
enum class StartOrEnd { Start, End };

class TextRange : public SelectionRange {
public:
    // start <= end <= the size of the tree's stream (checked in debug and sanitizer builds).
    TextRange(std::shared_ptr<detail::Tree> tree, std::uint32_t start, std::uint32_t end);

    std::optional<std::u16string> htmlText() const;
    std::optional<std::u16string> text() const;
    // The deepest element that contains both ends.
    std::shared_ptr<Element> parentElement() const;
    std::shared_ptr<TextRange> duplicate() const;
    // `other` lies within this range (ends included).
    std::optional<bool> inRange(const TextRange& other) const;
    bool collapse(bool toStart = true);
    // Grows both ends out to whole units; true when the range changed.
    std::optional<bool> expand(std::u16string_view unit);
    // Collapses to the start and moves by `count` units.
    std::optional<long> move(std::u16string_view unit, long count);
    std::optional<long> moveStart(std::u16string_view unit, long count);
    std::optional<long> moveEnd(std::u16string_view unit, long count);
    // Becomes the document's selection, and the page scrolls by the least that shows it (its
    // start where the whole range cannot be shown), as a user's selection is brought into view.
    bool select();
    // Covers exactly the element's part of the stream; fails for elements that are not shown.
    bool moveToElementText(const Element& element);
    bool setEndPoint(std::u16string_view how, const TextRange& other);
    // -1, 0 or 1: this range's end point before, at or after the other's.
    std::optional<int> compareEndPoints(std::u16string_view how, const TextRange& other) const;
    std::optional<std::u16string> getBookmark() const;
    std::optional<bool> moveToBookmark(std::u16string_view bookmark);  // false: not a bookmark
    // "BackColor" and "ForeColor" colour every character of the range; "" clears the colour.
    std::optional<bool> execCommand(std::u16string_view command, bool showUI,
                                    std::u16string_view value);
    // The colour that every character of the range has, "" when they differ or have none.
    std::optional<std::u16string> queryCommandValue(std::u16string_view command) const;
    // Scrolls the page so that the range's first line is at the top of the view, or (false) its
    // last line at the bottom; recorded in the document too.
    bool scrollIntoView(bool alignToTop = true);

    // Geometry, in window pixels of the document window's client area (README.md, "Geometry").
    // One rectangle per line the range has a character (or break, or object) on, in order, and
    // an empty one at the start of the next line when the range ends just after a line break;
    // none for a collapsed range.
    std::shared_ptr<RectCollection> getClientRects() const;
    // The box around the range's line rectangles (a collapsed range: its caret).
    std::optional<long> boundingLeft() const;
    std::optional<long> boundingTop() const;
    std::optional<long> boundingWidth() const;
    std::optional<long> boundingHeight() const;
    // Where the range starts: the top-left corner of its first rectangle.
    std::optional<long> offsetLeft() const;
    std::optional<long> offsetTop() const;
    // Collapses the range to a caret at the point (layout.h, Layout::caretAt); fails outside
    // every line of the page and outside the view, except right of it over a character of a
    // line that reaches past it.
    bool moveToPoint(long x, long y);

    // The two positions, for tests and for the layout that will place them on screen.
    struct Span {
        long start, end;
    };
    Span span() const { return {long(start_), long(end_)}; }
    const std::shared_ptr<detail::Tree>& tree() const { return tree_; }

private:
    std::optional<long> moveEndPoint(StartOrEnd which, std::u16string_view unit, long count);
    // The one writer of the two positions: checks start <= end <= the stream's size.
    void SetSpan(std::uint32_t start, std::uint32_t end);
    // Moves one end to `position`; the other end is dragged along when it would be passed.
    void SetEndPoint(StartOrEnd which, std::uint32_t position);
    // Scrolls the page by the least that brings the range into view.
    void bringIntoView();

    std::shared_ptr<detail::Tree> tree_;
    std::uint32_t start_ = 0, end_ = 0;
    detail::LiveObject live_;
};

// A selection of whole elements (images, form controls).
class ControlRange : public SelectionRange {
public:
    explicit ControlRange(std::shared_ptr<detail::Tree> tree,
                          std::vector<std::uint32_t> nodes = {});

    bool add(const Element& element);
    std::optional<long> length() const;
    std::shared_ptr<Element> item(long index) const;
    bool select();  // the first element becomes the document's control selection

private:
    std::shared_ptr<detail::Tree> tree_;
    std::vector<std::uint32_t> nodes_;
    detail::LiveObject live_;
};

}  // namespace vl::html
