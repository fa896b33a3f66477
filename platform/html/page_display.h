// What a page shows, as a painter needs it: runs of text with their colours and the boxes of the
// objects on it, in window pixels of the page's client area (zoomed and scrolled), for the part
// of the view a rectangle covers. A frame's page is listed inside its frame element's box, after
// the frame itself. Painting draws the list in order: a run's background, then its text, an
// object's frame. A run's characters share one bidi level and stand side by side; one that reads
// right to left runs from its right edge (its text is in reading order).
//
// A run's text is drawn piece by piece: each piece is a part of a shaping unit of the layout
// (Layout::shapingUnit: a word of one level, or a blank), which the painter shapes whole in the
// page's font as the layout measured it, and draws each character's cluster with its left edge
// where the character's box stands (a blank, which shows nothing, is in no piece). So a blank keeps
// its place however the line wraps and reorders, a joined letter keeps its joined form where a tag
// or the selection cuts its word, and nothing is drawn over its neighbour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/html/box.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

// A part of a shaping unit that a run draws: the unit's text (the characters the layout measured,
// a tab as a blank), the UTF-16 units of it the run draws, from `from`, and the left edge of the
// box of each (window pixels; both units of a surrogate pair share their character's).
struct DisplayPiece {
    std::u16string unit;
    std::uint32_t from = 0;
    std::vector<int> lefts;
    bool rightToLeft = false;  // the unit's level reads right to left
};

struct DisplayRun {
    enum class Kind { Text, Object };
    Kind kind = Kind::Text;
    Box box;                                  // window pixels of the client area of the top page
    std::u16string text{};                    // Text: its characters, blanks as they stand
    std::u16string foreColor{}, backColor{};  // set by the colour commands; "" for the page's own
    NodeId element = kNoNode;                 // the element holding the text, or the object
    const Tree* page = nullptr;               // the page the run is on (a frame's, or the top one)
    bool selected = false;                    // Text: inside the page's text selection
    bool rightToLeft = false;                 // Text: reads right to left (from its right edge)
    std::vector<DisplayPiece> pieces{};       // Text: its characters, as they are to be drawn
};

// The runs that meet `clip` (window pixels of the client area).
std::vector<DisplayRun> DisplayList(Tree& page, const Box& clip);

}  // namespace vl::html::detail
