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
//   - Each run of text between two line breaks is a paragraph. One that reads left to right and
//     whose every character shapes alone and keeps its place (FontMetrics::shapesAlone: English,
//     its quotes and dashes, CJK; objects count as such) takes each character's own advance. Any
//     other is given its embedding levels by the bidirectional algorithm under its block's
//     direction (right to left where the block's style says `direction: rtl`, else where its dir
//     attribute, or the nearest element's around it with one, says "rtl", or "auto" and the
//     first letter with a direction in its text reads right to left), and is measured as the
//     font shapes it a shaping unit at a time (shapingUnit: a word of one level, at most 512
//     characters; FontMetrics::advances: Arabic letters take their joined widths, a mark or the
//     second letter of a ligature none). A line's characters are placed in the order the
//     algorithm reorders them to (a Hebrew or Arabic word reads from the right, its first letter
//     rightmost); the lines of a right-to-left block end at the right margin.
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
#include <utility>
#include <vector>

#include "platform/html/box.h"
#include "platform/html/font_metrics.h"
#include "platform/html/page_arrays.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

struct Line {
    int top = 0, height = 0;
    std::uint32_t begin = 0, end = 0;  // its cells
    int right = 0;                     // where its last cell ends
    bool wrapped = false;              // ended because the next cell did not fit
    bool rightToLeft = false;          // in a block that reads right to left
    bool reordered = false;            // its cells are not placed in their order from the left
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
        return lines_.size() * sizeof(Line) + (x_.size() + w_.size()) * sizeof(int) +
               heights_.size() * sizeof(heights_[0]) + level_.size() + unitStart_.size() / 8 +
               framesets_.size() * sizeof(framesets_[0]);
    }

    const std::vector<Line>& lines() const { return lines_; }
    // The line that holds a cell (the lines hold the cells in order, each its own stretch).
    std::uint32_t lineOf(std::uint32_t cell) const;
    // The cell's bidi embedding level: odd where it reads right to left.
    int level(std::uint32_t cell) const { return level_.empty() ? 0 : level_[cell]; }
    // The shaping unit that holds a cell of text, [first, end): the cells measured together, as
    // the font shapes them, which a painter must shape alike to draw each where its box stands.
    // A unit is a word of one bidi level (or a piece of a long one), a blank or an object; it
    // never reaches past a line break, and it holds at most 512 cells.
    std::pair<std::uint32_t, std::uint32_t> shapingUnit(std::uint32_t cell) const;
    Box cellBox(std::uint32_t cell) const;
    // One box per line that holds a cell of [begin, end), in order: around those cells, wherever
    // the reordering of a line put them.
    std::vector<Box> fragments(std::uint32_t begin, std::uint32_t end) const;
    // An empty box where a caret at position p stands: at the edge of cell p its reading starts
    // from (the left, or the right where it reads right to left), at the end of the page after
    // the last line.
    Box caret(std::uint32_t p) const;
    Box elementBox(NodeId element) const;

    // The position of a caret put at a point: before the cell whose box holds x on the line
    // whose box holds y (lines reach across the whole view), before the line's first cell
    // beyond the side of its text where its reading starts (the left; the right where it reads
    // right to left), and at the end of the line's text beyond the other side (before its break,
    // or before the blank where it wraps). Nothing outside every line box. On a frameset page,
    // before the frame under the point.
    std::optional<std::uint32_t> caretAt(double x, double y) const;
    // The cell whose box holds the point.
    std::optional<std::uint32_t> cellAt(double x, double y) const;
    // The deepest element whose box holds the point, or nothing outside the page.
    std::optional<NodeId> elementAt(double x, double y) const;

private:
    class Builder;

    std::optional<std::uint32_t> lineAt(double y) const;
    std::optional<std::uint32_t> frameAt(double x, double y) const;
    // The cell of the line that starts furthest right at or left of x (the one that holds x
    // where several start there).
    std::optional<std::uint32_t> cellFrom(const Line& line, double x) const;
    Box blockBox(const Node& element) const;
    // The height of an object's cell (0 for any other), and the first object at or after a cell.
    int heightOf(std::uint32_t cell) const;
    std::vector<std::pair<std::uint32_t, int>>::const_iterator heightFrom(std::uint32_t cell) const;
    int textTop(const Line& line) const { return line.top + line.height - textHeight_; }

    const Tree& tree_;
    int width_, height_;
    std::shared_ptr<const FontMetrics> metrics_;
    int textHeight_;
    bool frameset_ = false;
    std::vector<Line> lines_;
    // What every cell has is kept per cell; what few have, only for those (a page's memory, and
    // the time to fault it in, grow with what each cell takes).
    PageArray<int> x_, w_;  // per cell: left, width (in the page's memory, used again)
    std::vector<std::pair<std::uint32_t, int>> heights_;  // objects' cells, by cell: their height
    // Per cell: its bidi embedding level; none (all 0) where every paragraph reads left to right
    // and needs no reordering.
    PageArray<std::uint8_t> level_;
    std::vector<bool> unitStart_;                    // per cell: it starts a shaping unit
    std::vector<std::pair<NodeId, Box>> framesets_;  // FRAMESET elements of a frameset page
    int contentBottom_ = 0;
    int contentRight_ = 0;
};

}  // namespace vl::html::detail
