/*
 * Turns a laid-out page into the list of runs a painter draws. DisplayList hands the clip to a
 * Lister, whose List walks the lines that meet it cell by cell, growing one text run until a cell
 * differs and Flush stores it. An object cell ends the run and is listed by itself; when it holds
 * a frame's page, List calls itself for that page with the clip narrowed to the frame's box. Runs,
 * clip and last shaping unit are shared across that recursion, so the runs come out in stream
 * order with a frame's content right after its frame.
 */
#include "platform/html/page_display.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/html/browser_state.h"
#include "platform/html/page_geometry.h"
#include "platform/html/view.h"

namespace vl::html::detail {
namespace {

// Bounds the recursion, also for a page that frames itself: the top page is depth 0, a page at
// depth 16 is still listed, but frames on it appear only as Object runs.
constexpr int kMaxFrameNesting = 16;

// Boxes that merely share an edge do not meet: 0 to 10 and 10 to 20 fail the strict comparison.
bool Meets(const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Box Offset(Box b, int dx, int dy) {
    return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
}

// A cell past the end of the colour indexes takes palette entry 0, so the palette must have at
// least one entry.
const std::u16string& ColourAt(const Formatting& f, const std::vector<std::uint16_t>& colours,
                               std::uint32_t cell) {
    return f.palette[cell < colours.size() ? colours[cell] : 0];
}

class Lister {
public:
    explicit Lister(const Box& clip) : clip_(clip) {}

    void List(Tree& page, int dx, int dy, int depth) {
        const View view(page);
        const Layout& layout = view.layout();
        const auto& s = page.stream();
        Formatting f;
        SelectionState selection;
        {
            // Both are copied so that the walk below, and the frames it enters, run without this
            // page's lock held.
            std::lock_guard lock(page.sharedStateMutex);
            f = page.formatting;
            selection = page.selection;
        }
        const auto isSelected = [&](std::uint32_t c) {
            // The range is half open: start 3 and end 5 select cells 3 and 4.
            return selection.kind == SelectionKind::Text && c >= selection.start &&
                   c < selection.end;
        };
        for (const Line& line : layout.lines()) {
            if (!Meets(Offset(view.windowBox(
                                  {0, line.top, layout.pageWidth(), line.top + line.height}),
                              dx, dy),
                       clip_))
                continue;
            DisplayRun run;
            for (std::uint32_t c = line.begin; c < line.end; ++c) {
                const Cell& cell = s.cells[c];
                const Box box = Offset(view.windowBox(layout.cellBox(c)), dx, dy);
                if (cell.kind == CellKind::Object) {
                    // The pending text goes out first, so that it stands before the object in the
                    // list; text after the object then starts a new run.
                    Flush(run);
                    Object(page, cell.node, box, depth);
                    continue;
                }
                if (s.isBreak(c)) continue;
                const auto& fore = ColourAt(f, f.fore, c);
                const auto& back = ColourAt(f, f.back, c);
                const bool selected = isSelected(c);
                const bool rightToLeft = layout.level(c) % 2 != 0;
                // A run goes on with a character of its kind that stands next to it on the side
                // its reading goes to.
                const bool nextToIt =
                    rightToLeft ? box.right == run.box.left : box.left == run.box.right;
                if (!run.text.empty() &&
                    (run.foreColor != fore || run.backColor != back || run.element != cell.node ||
                     run.selected != selected || run.rightToLeft != rightToLeft || !nextToIt))
                    Flush(run);
                if (run.text.empty()) {
                    run = {.kind = DisplayRun::Kind::Text,
                           .box = box,
                           .foreColor = fore,
                           .backColor = back,
                           .element = cell.node,
                           .page = &page,
                           .selected = selected,
                           .rightToLeft = rightToLeft};
                }
                // Cells come in reading order, so the box grows rightwards or leftwards: a run
                // over 40 to 60 takes in a next cell at 60 to 70, or at 30 to 40 when it reads
                // right to left.
                run.box.left = std::min(run.box.left, box.left);
                run.box.right = std::max(run.box.right, box.right);
                s.appendText(c, run.text);
                if (cell.kind != CellKind::Blank) AddToPieces(run, layout, s, c, box.left);
            }
            Flush(run);
        }
    }

    std::vector<DisplayRun> runs;

private:
    // The shaping unit last met: its cells, its text and where each of its cells starts in it.
    struct Unit {
        const Layout* layout = nullptr;
        std::uint32_t first = 0, end = 0;
        std::u16string text;
        std::vector<std::uint32_t> offsets;  // per cell, and the text's length after them
    };

    // Keeps one unit, so the cells of a word build its text once. The reference holds only until
    // the next call, which may overwrite the unit.
    const Unit& UnitOf(const Layout& layout, const TextStream& s, std::uint32_t c) {
        if (unit_.layout == &layout && c >= unit_.first && c < unit_.end) return unit_;
        const auto [first, end] = layout.shapingUnit(c);
        unit_ = {&layout, first, end, u"", {}};
        for (std::uint32_t k = first; k < end; ++k) {
            unit_.offsets.push_back(std::uint32_t(unit_.text.size()));
            const char32_t ch = s.cells[k].ch == U'\t' ? U' ' : char32_t(s.cells[k].ch);
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
            if (ch >= 0x10000) {
                unit_.text.push_back(char16_t(0xD800 + ((ch - 0x10000) >> 10)));
                unit_.text.push_back(char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF)));
            } else {
                unit_.text.push_back(char16_t(ch));
            }
        }
        // The closing offset lets the last cell's length be found like the others': "a", U+1F600,
        // "b" give 0, 1, 3, 4, so the middle cell has 3 - 1 = 2 units.
        unit_.offsets.push_back(std::uint32_t(unit_.text.size()));
        return unit_;
    }

    // Cell c joins the run's last piece when the run's last cell, c - 1, is of its unit, else
    // starts a piece of its own.
    void AddToPieces(DisplayRun& run, const Layout& layout, const TextStream& s, std::uint32_t c,
                     int left) {
        const Unit& unit = UnitOf(layout, s, c);
        const std::uint32_t offset = unit.offsets[c - unit.first];
        const std::uint32_t units = unit.offsets[c - unit.first + 1] - offset;
        DisplayPiece* piece = run.pieces.empty() ? nullptr : &run.pieces.back();
        // A run cut inside a word begins with no pieces, so its first piece carries the whole
        // unit's text and starts at the cell's own offset.
        if (!piece || c == unit.first) {
            run.pieces.push_back({unit.text, offset, {}, layout.level(c) % 2 != 0});
            piece = &run.pieces.back();
        }
        piece->lefts.insert(piece->lefts.end(), units, left);
    }

    // Drops a run wholly outside the clip, but empties it either way so the next cell starts
    // afresh.
    void Flush(DisplayRun& run) {
        if (!run.text.empty() && Meets(run.box, clip_)) runs.push_back(run);
        run = {};
    }

    void Object(Tree& page, NodeId element, const Box& box, int depth) {
        if (!Meets(box, clip_)) return;
        runs.push_back(
            {.kind = DisplayRun::Kind::Object, .box = box, .element = element, .page = &page});
        if (depth >= kMaxFrameNesting) return;
        if (auto inner = FramePageOf(page, element)) {
            const Box clip = clip_;
            // The box met the clip above, so this intersection is not inverted: a clip of 0 to 100
            // and a frame of 50 to 200 leave 50 to 100.
            clip_ = {std::max(clip.left, box.left), std::max(clip.top, box.top),
                     std::min(clip.right, box.right), std::min(clip.bottom, box.bottom)};
            // The box is already in the top page's window pixels, so its corner is the whole
            // offset for the inner page, however deep.
            List(*inner, box.left, box.top, depth + 1);
            clip_ = clip;
        }
    }

    // In the top page's window pixels at every depth.
    Box clip_;
    Unit unit_;
};

}  // namespace

std::vector<DisplayRun> DisplayList(Tree& page, const Box& clip) {
    Lister lister(clip);
    lister.List(page, 0, 0, 0);
    // A member of a local is not moved implicitly; without the move the whole list would be
    // copied.
    return std::move(lister.runs);
}

}  // namespace vl::html::detail
