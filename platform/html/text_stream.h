// The text stream of a page: what a reader sees of it, one position ("cell") per character, per
// line or block break and per embedded object, interleaved with the page's markup ("tags").
// Text ranges are pairs of positions 0..size() between cells; the unit rules (word, sentence)
// are flags on those positions, computed once when the stream is built.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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

// Gives back the room reserved for an array and not used: to the usual allocator when what it
// holds is small enough for it, else the pages of that room, if they are in memory.
template <typename T>
void FitToSize(PageArray<T>& array) {
    if (array.capacity() == array.size()) return;
    if (array.size() * sizeof(T) < kLargeArrayBytes)
        array.shrink_to_fit();
    else
        GiveBackUnused(array.data(), array.size() * sizeof(T));
}

// One per character of a page, as a reader of the stream sees it (CellList keeps it smaller).
struct Cell {
    char32_t ch : 24 = 0;  // Char and Blank: the character (U+00A0 for a no-break space)
    CellKind kind : 8 = CellKind::Char;
    std::uint32_t node = 0;  // Char, Blank, PreBreak: the element holding the text;
                             // Object, LineBreak: the element itself; BlockBreak: unused
    // Tags that come before this cell in document order; for Object and LineBreak cells the
    // index of the element's own tag, which follows the cell.
    std::uint32_t tagPos = 0;
};

// The cells of a stream, about 3 bytes each where a Cell takes 12: a page's text is most of its
// cells, and neighbouring characters share their element and tag position. So each cell keeps
// one UTF-16 unit, its character (a break inside preformatted text keeps "\n"; its kind follows
// from the character), and runs of cells that share element and tag position keep those once.
// A cell whose unit cannot say what it is (an object, a break, a character beyond the BMP) keeps
// 0 and a run of its own, which holds its character and kind. (Text never holds U+0000: the
// parser hands it over as C strings.) Cells are only appended; reading one is a look-up of its
// run from the run of its block of cells, a step or two.
class CellList {
public:
    std::uint32_t size() const { return std::uint32_t(units_.size()); }
    bool empty() const { return units_.empty(); }
    Cell operator[](std::uint32_t c) const {
        const Run& run = runs_[RunOf(c)];
        Cell cell{.ch = run.ch, .kind = run.kind, .node = run.node, .tagPos = run.tagPos};
        if (const char16_t unit = units_[c]) Decode(unit, cell);
        return cell;
    }
    Cell back() const { return (*this)[size() - 1]; }
    // A cell's kind and character (what a Cell has but its element and tag position).
    struct Read {
        CellKind kind = CellKind::Blank;
        char32_t ch = 0;
    };
    Read read(std::uint32_t c) const {
        if (const char16_t unit = units_[c]) {
            const CellKind kind = KindOf(unit);
            return {kind, kind == CellKind::PreBreak ? 0 : char32_t(unit)};
        }
        const Run& run = runs_[RunOf(c)];
        return {run.kind, run.ch};
    }
    CellKind kind(std::uint32_t c) const { return read(c).kind; }
    // The cells from c on that share its element and tag position, [c, end), and that position:
    // what a writer of the page's markup may take in one piece. The stretch after one that
    // ends before the last cell starts where it ends.
    struct Stretch {
        std::uint32_t end = 0;
        std::uint32_t tagPos = 0;
        std::uint32_t run = 0;
    };
    Stretch stretchFrom(std::uint32_t c) const { return StretchOfRun(RunOf(c)); }
    Stretch stretchAfter(const Stretch& stretch) const { return StretchOfRun(stretch.run + 1); }
    // One UTF-16 unit per cell of [begin, end): the character of a character or blank cell ("\n"
    // for a break inside preformatted text), or 0 for a cell that operator[] has to read.
    std::u16string_view units(std::uint32_t begin, std::uint32_t end) const {
        return {units_.data() + begin, std::size_t(end - begin)};
    }
    // The text of cells [begin, end), as TextStream::text reads it.
    void appendText(std::uint32_t begin, std::uint32_t end, std::u16string& out) const {
        for (std::uint32_t c = begin; c < end; ++c) {
            const char16_t unit = units_[c];
            if (unit == u'\n')
                out += u"\r\n";
            else if (unit == u'\u00A0')
                out.push_back(u' ');
            else if (unit != 0)
                out.push_back(unit);
            else
                AppendSpecial(c, out);
        }
    }

    // Room for `cells` cells, so that the units are never copied to grow.
    void reserve(std::size_t cells);
    void push_back(const Cell& cell) {
        const char16_t unit = Encode(cell);
        if (unit == 0 || lastUnit_ == 0 || cell.node != runs_.back().node ||
            cell.tagPos != runs_.back().tagPos)
            StartRun(cell, unit);
        if ((size() & ((1u << kBlockShift) - 1)) == 0)
            blockRuns_.push_back(std::uint32_t(runs_.size() - 1));
        units_.push_back(unit);
        lastUnit_ = unit;
    }
    // Gives back the room reserved and not used where that room is large and the cells are few.
    void fit();
    // The bytes its cells fill (room reserved and never touched costs nothing).
    std::size_t memoryBytes() const {
        return units_.size() * sizeof(char16_t) + runs_.size() * sizeof(Run) +
               blockRuns_.size() * sizeof(std::uint32_t);
    }

    // For each tag position 0..tags, the first cell after it (the cells' tag positions only grow).
    PageArray<std::uint32_t> firstCellAfterTags(std::uint32_t tags) const;

private:
    struct Run {
        std::uint32_t first = 0;  // its first cell
        std::uint32_t node = 0;
        std::uint32_t tagPos = 0;
        char32_t ch : 24 = 0;  // a cell of its own: its character and kind
        CellKind kind : 8 = CellKind::Char;
    };
    static constexpr std::uint32_t kBlockShift = 5;  // blocks of 32 cells

    static CellKind KindOf(char16_t unit) {
        if (unit == u'\n') return CellKind::PreBreak;
        if (unit == u' ' || unit == u'\t' || unit == u'\u00A0') return CellKind::Blank;
        return CellKind::Char;
    }
    static void Decode(char16_t unit, Cell& cell) {
        cell.kind = KindOf(unit);
        cell.ch = cell.kind == CellKind::PreBreak ? 0 : unit;
    }
    // The unit that says what the cell is (its element and tag position aside), or 0.
    static char16_t Encode(const Cell& cell) {
        if (cell.kind == CellKind::PreBreak) return cell.ch == 0 ? u'\n' : 0;
        if ((cell.kind != CellKind::Char && cell.kind != CellKind::Blank) || cell.ch == 0 ||
            cell.ch > 0xFFFF)
            return 0;
        const auto unit = char16_t(cell.ch);
        return KindOf(unit) == cell.kind ? unit : 0;
    }
    void StartRun(const Cell& cell, char16_t unit);
    void AppendSpecial(std::uint32_t c, std::u16string& out) const;  // a cell whose unit is 0
    Stretch StretchOfRun(std::uint32_t r) const {
        return {r + 1 < runs_.size() ? runs_[r + 1].first : size(), runs_[r].tagPos, r};
    }
    std::uint32_t RunOf(std::uint32_t c) const {
        std::uint32_t r = blockRuns_[c >> kBlockShift];
        while (r + 1 < runs_.size() && runs_[r + 1].first <= c)
            ++r;
        return r;
    }

    PageArray<char16_t> units_;
    PageArray<Run> runs_;
    PageArray<std::uint32_t> blockRuns_;  // per block of cells: the run of its first cell
    char16_t lastUnit_ = 0;               // the last cell's unit (0 also before the first)
};

enum class TagKind : std::uint8_t {
    Open,   // start tag of an element whose content is walked
    Close,  // its end tag
    Whole,  // an element (or comment) written out whole: objects, BR, hidden content
};

// Four bytes: a page has fewer than 2^30 nodes (each takes far more than four bytes of markup
// and of memory).
struct Tag {
    std::uint32_t node : 30 = 0;
    TagKind kind : 2 = TagKind::Open;
};
static_assert(sizeof(Tag) == 4);

// A point of the merged sequence of tags and cells: after `tag` tags and `cell` cells.
struct Gap {
    std::uint32_t tag = 0;
    std::uint32_t cell = 0;
};

enum class Unit { Character, Word, Sentence };

class TextStream {
public:
    CellList cells;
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

    // The bytes its cells, tags and boundaries fill.
    std::size_t memoryBytes() const {
        return cells.memoryBytes() + tags.size() * sizeof(Tag) + boundaries_.size();
    }

    // Where a range starting at cell c begins, and where one ending after cell c ends, in the
    // merged sequence: as close to the cell's own text as possible; a block break reaches from
    // the content before it to the content after it.
    Gap beginOf(std::uint32_t c) const;
    Gap endOf(std::uint32_t c) const;

private:
    Gap ownBegin(std::uint32_t c) const;
    Gap ownEnd(std::uint32_t c) const;
    // Two bits per position, four positions to a byte: bit 0 word, bit 1 sentence.
    PageArray<std::uint8_t> boundaries_;
};

}  // namespace vl::html::detail
