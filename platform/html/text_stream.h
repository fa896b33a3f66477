// The text stream of a page: what a reader sees of it, one position ("cell") per character, per
// line or block break and per embedded object, interleaved with the page's markup ("tags").
// Text ranges are pairs of positions 0..size() between cells; the unit rules (word, sentence)
// are flags on those positions, computed once when the stream is built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/html/page_arrays.h"

namespace vl::html::detail {

enum class CellKind : std::uint8_t {
    Char,        // a visible character
    Blank,       // a space or tab (collapsed white space, or kept in preformatted text)
    BlockBreak,  // the boundary between two blocks: reads "\r\n", has no markup of its own
    LineBreak,   // a BR element: reads "\r\n", its markup is the BR tag
    PreBreak,    // a line end inside preformatted text: reads "\r\n" in text and markup
    Object,      // an image or form control: reads "", its markup is the element
};

// One per character of a page: kept to 12 bytes, the character and its kind sharing a word.
struct Cell {
    char32_t ch : 24 = 0;  // Char and Blank: the character (U+00A0 for a no-break space)
    CellKind kind : 8 = CellKind::Char;
    std::uint32_t node = 0;  // Char, Blank, PreBreak: the element holding the text;
                             // Object, LineBreak: the element itself; BlockBreak: unused
    // Tags that come before this cell in document order; for Object and LineBreak cells the
    // index of the element's own tag, which follows the cell.
    std::uint32_t tagPos = 0;
};
static_assert(sizeof(Cell) == 12);

enum class TagKind : std::uint8_t {
    Open,   // start tag of an element whose content is walked
    Close,  // its end tag
    Whole,  // an element (or comment) written out whole: objects, BR, hidden content
};

struct Tag {
    std::uint32_t node = 0;
    TagKind kind = TagKind::Open;
};

// A point of the merged sequence of tags and cells: after `tag` tags and `cell` cells.
struct Gap {
    std::uint32_t tag = 0;
    std::uint32_t cell = 0;
};

enum class Unit { Character, Word, Sentence };

class TextStream {
public:
    PageArray<Cell> cells;
    PageArray<Tag> tags;

    std::uint32_t size() const { return std::uint32_t(cells.size()); }
    bool isBreak(std::uint32_t c) const;

    // Computes the word and sentence boundaries; called once the cells are complete.
    void computeUnits();
    // Position p (0..size()) is where a unit starts (or the end of the stream).
    bool isBoundary(Unit unit, std::uint32_t p) const;
    std::uint32_t nextBoundary(Unit unit, std::uint32_t p) const;  // > p; p < size()
    std::uint32_t prevBoundary(Unit unit, std::uint32_t p) const;  // < p; p > 0

    std::u16string text(std::uint32_t begin, std::uint32_t end) const;
    void appendText(std::uint32_t c, std::u16string& out) const;

    // Where a range starting at cell c begins, and where one ending after cell c ends, in the
    // merged sequence: as close to the cell's own text as possible; a block break reaches from
    // the content before it to the content after it.
    Gap beginOf(std::uint32_t c) const;
    Gap endOf(std::uint32_t c) const;

private:
    Gap ownBegin(std::uint32_t c) const;
    Gap ownEnd(std::uint32_t c) const;
    PageArray<std::uint8_t> boundaries_;  // per position: bit 0 word, bit 1 sentence
};

}  // namespace vl::html::detail
