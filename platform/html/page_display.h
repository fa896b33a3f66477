// What a page shows, as a painter needs it: runs of text with their colours and the boxes of the
// objects on it, in window pixels of the page's client area (zoomed and scrolled), for the part
// of the view a rectangle covers. A frame's page is listed inside its frame element's box, after
// the frame itself. Painting draws the list in order: a run's background, then its text at the
// run's left edge (the text's advances in the page's font fill the run), an object's frame. A
// run's characters share one bidi level and stand side by side; one that reads right to left
// runs from its right edge (its text is in reading order, which the painter lays out so).
#pragma once

#include <string>
#include <vector>

#include "platform/html/box.h"
#include "platform/html/tree.h"

namespace vl::html::detail {

struct DisplayRun {
    enum class Kind { Text, Object };
    Kind kind = Kind::Text;
    Box box;                              // window pixels of the client area of the top page
    std::u16string text;                  // Text: its characters, blanks as they stand
    std::u16string foreColor, backColor;  // set by the colour commands; "" for the page's own
    NodeId element = kNoNode;             // the element holding the text, or the object
    const Tree* page = nullptr;           // the page the run is on (a frame's, or the top one)
    bool selected = false;                // Text: inside the page's text selection
    bool rightToLeft = false;             // Text: reads right to left (from its right edge)
};

// The runs that meet `clip` (window pixels of the client area).
std::vector<DisplayRun> DisplayList(Tree& page, const Box& clip);

}  // namespace vl::html::detail
