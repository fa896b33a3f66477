// The layout of a page: where each position of its text stream is drawn, in layout pixels of
// the document (unzoomed, unscrolled: view.h turns them into a window's coordinates).
//
// The page flows as one column of blocks inside the body's margin of 8 pixels:
//   - Every line break of the stream (a block boundary, a BR, a line end in PRE) ends a line.
//     A block boundary next to a paragraph-like element (P, H1 to H6, lists, BLOCKQUOTE, PRE,
//     TABLE, FIELDSET, FIGURE, HR) leaves half a line of space; other blocks (DIV, list items,
//     table cells, which stack one under the other) follow at once.
//   - Text wraps at the blanks when the next character would pass the right margin; a blank
//     where a line wraps takes no width. A run with no blank that is wider than a whole line
//     breaks between characters. Objects (images, form controls, frames, plug-ins) may start
//     or end a line; one wider than a line stands alone on it and reaches past the margin.
//   - Text in PRE keeps its blanks (a tab goes to the next multiple of eight blanks) and never
//     wraps.
//   - The lines of a block whose direction is right to left (dir="rtl" on it or the nearest
//     element around it with a dir) move right to end at the right margin; the order of their
//     characters stays the text's.
//   - Every line of text is the font's line height; a line with a taller object grows to hold
//     it. Text and objects stand on the line's bottom: a character's box is its advance wide
//     and a line of text high at the bottom of its line; an object's box is its own size.
// A frameset page has no margin: its frames share the view as their FRAMESETs divide it.
//
// Element boxes: an object's is its own; an inline element's is the union of its line
// fragments; a block's reaches from the left to the right margin (further when its content
// overflows) and from its first line's top to its last line's bottom; BODY and HTML cover the
// view and the whole page. An element that is not shown has an empty box at the page's origin;
// a shown element with no content an empty box where its content would start.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/html/box.h"
#include "platform/html/font_metrics.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

struct Line {
    int top = 0, height = 0;
    std::uint32_t begin = 0, end = 0;  // its cells
    int right = 0;                     // where its last cell ends
    bool wrapped = false;              // ended because the next cell did not fit
};

class Layout {
public:
    static constexpr int kMargin = 8;

    // Lays out the tree for a view `width` by `height` layout pixels wide and high.
    Layout(const Tree& tree, int width, int height, std::shared_ptr<const FontMetrics> metrics);

    const Tree& tree() const { return tree_; }
    int viewWidth() const { return width_; }
    int viewHeight() const { return height_; }
    const FontMetrics& metrics() const { return *metrics_; }
    // The whole page: at least the view, at most what its content needs.
    int pageWidth() const;
    int pageHeight() const;

    // The bytes its lines and cells' boxes fill.
    std::size_t memoryBytes() const {
        return lines_.size() * sizeof(Line) + (x_.size() + w_.size() + h_.size()) * sizeof(int) +
               line_.size() * sizeof(std::uint32_t) + framesets_.size() * sizeof(framesets_[0]);
    }

    const std::vector<Line>& lines() const { return lines_; }
    std::uint32_t lineOf(std::uint32_t cell) const { return line_[cell]; }
    Box cellBox(std::uint32_t cell) const;
    // One box per line that holds a cell of [begin, end), in order.
    std::vector<Box> fragments(std::uint32_t begin, std::uint32_t end) const;
    // An empty box where a caret at position p stands: at the left edge of cell p, at the end
    // of the page after the last line.
    Box caret(std::uint32_t p) const;
    Box elementBox(NodeId element) const;

    // The position of a caret put at a point: before the cell whose box holds x on the line
    // whose box holds y (lines reach across the whole view), before the first cell left of the
    // line's text, and at the end of the line's text beyond it (before its break, or before
    // the blank where it wraps). Nothing outside every line box. On a frameset page, before
    // the frame under the point.
    std::optional<std::uint32_t> caretAt(double x, double y) const;
    // The cell whose box holds the point.
    std::optional<std::uint32_t> cellAt(double x, double y) const;
    // The deepest element whose box holds the point, or nothing outside the page.
    std::optional<NodeId> elementAt(double x, double y) const;

private:
    class Builder;

    std::optional<std::uint32_t> lineAt(double y) const;
    std::optional<std::uint32_t> frameAt(double x, double y) const;
    // The last cell of the line that starts at or left of x.
    std::optional<std::uint32_t> cellFrom(const Line& line, double x) const;
    Box blockBox(const Node& element) const;
    int textTop(const Line& line) const { return line.top + line.height - textHeight_; }

    const Tree& tree_;
    int width_, height_;
    std::shared_ptr<const FontMetrics> metrics_;
    int textHeight_;
    bool frameset_ = false;
    std::vector<Line> lines_;
    std::vector<int> x_, w_, h_;                     // per cell: left, width, height (objects)
    std::vector<std::uint32_t> line_;                // per cell
    std::vector<std::pair<NodeId, Box>> framesets_;  // FRAMESET elements of a frameset page
    int contentBottom_ = 0;
    int contentRight_ = 0;
};

}  // namespace vl::html::detail
