// The pieces every control's look is drawn with: colours, fonts, the classic raised and sunken
// edges, captions with their access key underlined, pictures.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/base/colour.h"
#include "platform/forms/font.h"
#include "platform/forms/picture.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/line_clusters.h"

namespace vl::forms::drawing {

// An OLE colour (plain or system) as the colour drawn; black when it cannot be translated.
COLORREF Colour(OLE_COLOR colour);
COLORREF SysColour(int index);  // a system colour by its index
// The painting layer's font for a control's font at the screen's resolution.
gdi::Font GdiFont(const Font& font);

void Fill(gdi::DC& dc, const win::RECT& r, COLORREF colour);
// A frame of one pixel.
void Frame(gdi::DC& dc, const win::RECT& r, COLORREF colour);
// Two-pixel edges: raised (a button), sunken (a text box), etched (a frame's border).
enum class Edge { Raised, Sunken, Etched };
void DrawEdge(gdi::DC& dc, const win::RECT& r, Edge edge);

enum class Align { Left, Centre, Right };
// One line of a caption, "&" marking the access key (underlined; "&&" is an "&"), vertically
// centred in `r`; greyed and embossed when disabled.
void Caption(gdi::DC& dc, const win::RECT& r, std::u16string_view caption, const Font& font,
             COLORREF colour, Align align, bool enabled = true);
// The caption without its "&" marks.
std::u16string ShownText(std::u16string_view caption);

// The rectangles from `top` to `bottom` over where the units [from, to) of a line drawn at x
// stand, from the line's own clusters (gdi/line_clusters.h), left to right.
std::vector<win::RECT> RectsOver(std::span<const gdi::LineCluster> clusters, int from, int to,
                                 int x, int top, int bottom);

// A picture at its own size with its top-left at `at`, or stretched into a rectangle.
void DrawPictureAt(gdi::DC& dc, const Picture& picture, win::POINT at);
void DrawPictureInto(gdi::DC& dc, const Picture& picture, const win::RECT& into);

// A context for a part of `dc`'s area: its origin at `r`'s top-left, clipped to `r`.
gdi::DC Inside(const gdi::DC& dc, const win::RECT& r);

}  // namespace vl::forms::drawing
