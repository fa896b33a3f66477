// Device contexts: what draws into a bitmap. A context has a target bitmap, an origin (where its
// point (0, 0) lies in the bitmap, so that a window's client area can be drawn in client
// coordinates) and a clip region; drawing never leaves the clip or the bitmap. It holds the
// selected pen, brush and font, the text and background colours, the background mode and the
// current position, as the platform's contexts do.
//
//     auto dc = gdi::DC(window.surface(), clientOrigin);
//     const gdi::Pen old = dc.SelectPen({gdi::PS_SOLID, 2, hoverColour});
//     dc.MoveToEx({x + 1, y + 1});
//     dc.LineTo({x + width, y + 1});
//     dc.SelectPen(old);
//
// Coordinates follow the platform: a rectangle excludes its right and bottom edges, and a line
// excludes its last point. A context belongs to one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/fonts.h"
#include "platform/gdi/geometry.h"
#include "platform/gdi/image.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/raster_ops.h"
#include "platform/gdi/region.h"

namespace vl::gdi {

class ShapedText;  // shaper.h
namespace detail {
struct ShapedGlyph;
}

enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };

class DC {
public:
    // A context over `target` with its point (0, 0) at `origin` of the bitmap, clipped to `clip`
    // (in the context's coordinates; none: the whole bitmap).
    explicit DC(std::shared_ptr<Bitmap> target, POINT origin = {},
                const std::optional<Region>& clip = std::nullopt);
    // A memory context: a 1 x 1 bitmap until SelectBitmap gives it another.
    static DC Memory();

    // Makes `bitmap` the target, with the origin at its top-left and no clip beyond it; answers
    // the previous target.
    std::shared_ptr<Bitmap> SelectBitmap(std::shared_ptr<Bitmap> bitmap);
    const std::shared_ptr<Bitmap>& bitmap() const { return target_; }
    POINT origin() const { return origin_; }
    // The smallest rectangle around the clip, in the context's coordinates.
    RECT GetClipBox() const;

    // Selecting answers the object that was selected before.
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    Font SelectFont(const Font& font);
    const Pen& pen() const { return pen_; }
    const Brush& brush() const { return brush_; }
    const Font& font() const { return font_; }

    // Setting answers the previous value. The defaults: black text, a white background, opaque.
    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    BkMode SetBkMode(BkMode mode);
    COLORREF textColor() const { return textColour_; }
    COLORREF bkColor() const { return bkColour_; }
    BkMode bkMode() const { return bkMode_; }

    // Lines with the selected pen. Each line runs from the current position and leaves the
    // current position at its end.
    POINT MoveToEx(POINT to);  // answers the previous position
    POINT currentPosition() const { return position_; }
    bool LineTo(POINT to);
    bool PolylineTo(std::span<const POINT> points);
    bool Polyline(std::span<const POINT> points);  // from the first point; position unchanged

    // Outlined with the pen and filled with the brush; the outline lies on the rectangle's
    // outermost pixels.
    bool Rectangle(const RECT& r);
    bool RoundRect(const RECT& r, int ellipseWidth, int ellipseHeight);
    // Filled with `brush`, without an outline.
    bool FillRect(const RECT& r, const Brush& brush);

    // The rectangle combined with the selected brush by `op` (negative sizes count leftwards or
    // upwards from x, y). An operation that needs a source fails.
    bool PatBlt(int x, int y, int width, int height, RasterOp op);
    // Pixels of `source` (from its point sx, sy) combined with this context's by `op`; source
    // pixels outside the source bitmap leave the destination alone. The source may be this
    // context: the copy reads the source as it was before.
    bool BitBlt(int x, int y, int width, int height, const DC& source, int sx, int sy, RasterOp op);
    // The same with the source rectangle scaled to the destination's size by picking the nearest
    // pixel; a negative size on one side only mirrors.
    bool StretchBlt(int x, int y, int width, int height, const DC& source, int sx, int sy,
                    int sourceWidth, int sourceHeight, RasterOp op);

    // Answer the colour written or read, CLR_INVALID outside the clip or the bitmap.
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;

    // One line of text with the selected font, its top-left at (x, y), in the text colour; in
    // opaque mode its cell is first filled with the background colour. The text is shaped and its
    // right-to-left runs ordered for reading under `reading`, the base direction (fonts.h).
    bool TextOut(int x, int y, std::u16string_view text, Reading reading = Reading::LeftToRight);
    // Text shaped before (shaper.h), drawn as TextOut draws it, in the font it was shaped in: its
    // top-left at (x, y), its cell filled first in opaque mode (the selected font's underline is
    // TextOut's alone).
    bool DrawShaped(int x, int y, const ShapedText& text);
    // The clusters of shaped text that start in its units [from, to), each with its left edge at
    // `lefts[unit - from]` for its first unit, the text's top at y, in the text colour over what
    // is there: for a layout that places each character itself (a page's), so that each is drawn
    // where its box stands with the shape it has among its neighbours.
    bool DrawClusters(int y, const ShapedText& text, std::size_t from, std::size_t to,
                      std::span<const int> lefts);
    SIZE GetTextExtentPoint(std::u16string_view text) const;
    TEXTMETRIC GetTextMetrics() const;

    // A picture over what is there, its transparent pixels letting it show through: at its own
    // size with its top-left at (x, y), or scaled into `to` by nearest pixels.
    bool DrawImage(const Image& image, int x, int y);
    bool DrawImage(const Image& image, const RECT& to);

private:
    // The clip's rectangles that meet `r` (in bitmap coordinates), cut to `r`.
    std::vector<RECT> ClippedRects(const RECT& bitmapRect) const;
    bool InClip(int bx, int by) const;  // a bitmap point
    RECT ToBitmap(const RECT& r) const { return Offset(r, origin_.x, origin_.y); }

    // A cairo context on the target, clipped, with the context's coordinates.
    detail::ContextPtr Cairo() const;
    void SetSource(cairo_t* cr, COLORREF colour) const;
    // Draws the glyphs of `text` for which `xOf` gives a left edge (a glyph's origin is that plus
    // its offset in its cluster), on the baseline, in the text colour.
    void DrawGlyphs(const ShapedText& text, int baseline,
                    const std::function<std::optional<double>(const detail::ShapedGlyph&)>& xOf);

    void SetClip(const std::optional<Region>& clip);
    std::uint32_t BrushPixel(const Brush& brush, int x, int y) const;  // context coordinates
    void FillWithBrush(const Region& bitmapArea, const Brush& brush);
    // Lines through `points` with the pen; `styleStep` carries a dotted pen's place in its
    // pattern from one line to the next.
    void DrawLines(std::span<const POINT> points);
    void CosmeticLine(POINT from, POINT to, int& styleStep);
    // Strokes a path (in the context's coordinates, through pixel centres) with the pen.
    void StrokePath(const std::function<void(cairo_t*)>& path);

    std::shared_ptr<Bitmap> target_;
    POINT origin_{};
    Region clip_;  // in bitmap coordinates, inside the bitmap
    bool clipIsBox_ = true;
    RECT clipBox_{};
    Pen pen_;
    Brush brush_ = Brush::Solid(RGB(255, 255, 255));
    Font font_;
    COLORREF textColour_ = RGB(0, 0, 0);
    COLORREF bkColour_ = RGB(255, 255, 255);
    BkMode bkMode_ = OPAQUE;
    POINT position_{};
};

}  // namespace vl::gdi
