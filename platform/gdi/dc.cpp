/*
 * Carries out drawing calls on the selected bitmap. Callers give coordinates relative to origin_;
 * adding origin_ gives bitmap coordinates, named bx and by here, and the clip is kept in those.
 * SetClip cuts the clip to the bitmap, so code that writes rows inside the clip needs no other
 * bounds check. Fills, one-pixel lines and blits write rows directly, while wide pens, rounded
 * outlines, glyphs and images use a cairo context that Cairo() sets up with the same clip and
 * origin. The private helpers that write rows rely on their caller holding the target's lock.
 */
#include "platform/gdi/dc.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/gdi/font_cache.h"
#include "platform/gdi/pixels.h"
#include "platform/gdi/shaper.h"
#include "platform/gdi/shapes.h"
#include "platform/gdi/text_libraries.h"

namespace vl::gdi {

namespace {

using detail::ColourOf;
using detail::ContextPtr;
using detail::kRgbMask;
using detail::PixelOf;

// Puts the edges in order, so {10, 5, 2, 8} becomes {2, 5, 10, 8}. Equal edges stay equal, so the
// result can still be empty.
RECT Normalised(RECT r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// On and off runs, in pixels, of the dashed and dotted styles of one-pixel pens.
std::span<const int> StyleRuns(PenStyle style) {
    // Entries alternate between on and off, starting with on. Each list has an even length, so the
    // alternation stays in step when the list repeats.
    static constexpr int kDash[] = {18, 6};
    static constexpr int kDot[] = {3, 3};
    static constexpr int kDashDot[] = {9, 6, 3, 6};
    static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DASH:
            return kDash;
        case PS_DOT:
            return kDot;
        case PS_DASHDOT:
            return kDashDot;
        case PS_DASHDOTDOT:
            return kDashDotDot;
        default:
            // An empty list means an unbroken line; callers test for it before using the runs.
            return {};
    }
}

// Whether the pen is down at a given step of the repeating pattern. The runs must not be empty, as
// their sum is the divisor. With {9, 6, 3, 6}, step 40 is 16 into the period of 24; taking off 9
// and 6 leaves 1, inside the third run, which is on.
bool StyleOn(std::span<const int> runs, int step) {
    int period = 0;
    for (int run : runs)
        period += run;
    int at = step % period;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (at < runs[i]) return i % 2 == 0;
        at -= runs[i];
    }
    return true;
}

// Width 0 counts as a one-pixel pen too.
bool IsCosmetic(const Pen& pen) {
    return pen.width <= 1;
}

// The source pixels a blit reads, copied first so that a blit within one bitmap reads them as
// they were. Only the part inside the source bitmap is kept.
class SourceCopy {
public:
    // The caller holds the bitmap's lock. At may be asked only for points that Has accepts, since
    // its index is relative to the kept area.
    SourceCopy(const Bitmap& bitmap, const RECT& wanted)
        : area_(Intersect(wanted, bitmap.bounds())) {
        pixels_.resize(std::size_t(std::max(0, area_.width())) *
                       std::size_t(std::max(0, area_.height())));
        bitmap.BeginDirect();
        for (int y = area_.top; y < area_.bottom; ++y) {
            std::memcpy(&pixels_[std::size_t(y - area_.top) * std::size_t(area_.width())],
                        bitmap.Row(y) + area_.left, std::size_t(area_.width()) * 4);
        }
    }
    bool Has(int x, int y) const { return area_.Contains({x, y}); }
    std::uint32_t At(int x, int y) const {
        return pixels_[std::size_t(y - area_.top) * std::size_t(area_.width()) +
                       std::size_t(x - area_.left)];
    }

private:
    RECT area_;
    std::vector<std::uint32_t> pixels_;
};

// The source coordinate that destination step i (of `to` steps) maps to, for `from` steps
// starting at `start`: the nearest pixel to the step's centre, mirrored on request.
int MapStep(int i, int to, int from, int start, bool mirrored) {
    if (mirrored) i = to - 1 - i;
    // Doubling both sides keeps the half-step of the centre in integers, and 64 bits keep the
    // product from overflowing. Stretching 2 pixels to 4 gives offsets 0, 0, 1, 1; shrinking 4 to
    // 2 gives 1 and 3; equal sizes give i itself.
    return start + int((2 * std::int64_t(i) + 1) * from / (2 * std::int64_t(to)));
}

}  // namespace

// A null target is replaced by a 1 by 1 bitmap, so the other methods can use target_ without a
// null test. SetClip reads target_ and origin_, so it runs after both are set.
DC::DC(std::shared_ptr<Bitmap> target, POINT origin, const std::optional<Region>& clip)
    : target_(target ? std::move(target) : std::make_shared<Bitmap>(1, 1)), origin_(origin) {
    SetClip(clip);
}

DC DC::Memory() {
    return DC(std::make_shared<Bitmap>(1, 1));
}

void DC::SetClip(const std::optional<Region>& clip) {
    // Starting from the whole bitmap means that the given clip can narrow the area but never
    // extend it past the pixels.
    clip_ = Region(target_->bounds());
    if (clip) {
        Region inBitmap = *clip;
        inBitmap.Offset(origin_.x, origin_.y);
        clip_.Combine(clip_, inBitmap, RGN_AND);
    }
    // A region that is not complex is fully described by its box, so InClip and ClippedRects can
    // use plain rectangle tests. Both fields must be refreshed whenever clip_ changes.
    clipIsBox_ = clip_.Kind() != COMPLEXREGION;
    clipBox_ = clip_.Box();
}

std::shared_ptr<Bitmap> DC::SelectBitmap(std::shared_ptr<Bitmap> bitmap) {
    // A null bitmap changes nothing: target, origin and clip stay as they are.
    if (!bitmap) return nullptr;
    std::shared_ptr<Bitmap> previous = std::exchange(target_, std::move(bitmap));
    // The old origin and clip belonged to the previous bitmap. The origin is reset first because
    // SetClip reads it, and the clip becomes the whole new bitmap.
    origin_ = {};
    SetClip(std::nullopt);
    return previous;
}

RECT DC::GetClipBox() const {
    // An empty clip gives an all-zero rectangle instead of an empty one shifted by the origin.
    return IsEmpty(clipBox_) ? RECT{} : Offset(clipBox_, -origin_.x, -origin_.y);
}

// Like the other setters here, returns the previous value, so that a caller can put it back later.
Pen DC::SelectPen(const Pen& pen) {
    return std::exchange(pen_, pen);
}
Brush DC::SelectBrush(const Brush& brush) {
    return std::exchange(brush_, brush);
}
Font DC::SelectFont(const Font& font) {
    return std::exchange(font_, font);
}
COLORREF DC::SetTextColor(COLORREF colour) {
    return std::exchange(textColour_, colour);
}
COLORREF DC::SetBkColor(COLORREF colour) {
    return std::exchange(bkColour_, colour);
}
BkMode DC::SetBkMode(BkMode mode) {
    return std::exchange(bkMode_, mode);
}

// Takes and returns bitmap coordinates; the result is empty when nothing of the rectangle is
// inside the clip.
std::vector<RECT> DC::ClippedRects(const RECT& bitmapRect) const {
    if (clipIsBox_) {
        const RECT r = Intersect(bitmapRect, clipBox_);
        return IsEmpty(r) ? std::vector<RECT>{} : std::vector<RECT>{r};
    }
    Region area(bitmapRect);
    area.Combine(area, clip_, RGN_AND);
    return area.Rects();
}

bool DC::InClip(int bx, int by) const {
    return clipIsBox_ ? clipBox_.Contains({bx, by}) : clip_.Contains({bx, by});
}

ContextPtr DC::Cairo() const {
    ContextPtr cr(cairo_create(target_->surface()));
    for (const RECT& r : clipIsBox_ ? std::vector<RECT>{clipBox_} : clip_.Rects()) {
        cairo_rectangle(cr.get(), r.left, r.top, r.width(), r.height());
    }
    cairo_clip(cr.get());
    // The move to the origin comes after the clip, whose rectangles are already in bitmap
    // coordinates. From here on, paths are given in the caller's coordinates.
    cairo_translate(cr.get(), origin_.x, origin_.y);
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    return cr;
}

void DC::SetSource(cairo_t* cr, COLORREF colour) const {
    cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0,
                         GetBValue(colour) / 255.0);
}

std::uint32_t DC::BrushPixel(const Brush& brush, int x, int y) const {
    switch (brush.kind()) {
        case Brush::Kind::kSolid:
            return PixelOf(brush.colour());
        case Brush::Kind::kHatched:
            // The gaps of a hatch get the background colour whatever the background mode;
            // FillWithBrush leaves them out itself when the mode is transparent.
            return PixelOf(brush.HatchCovers(x, y) ? brush.colour() : bkColour_);
        case Brush::Kind::kPattern: {
            const Bitmap& pattern = *brush.pattern();
            if (pattern.width() == 0 || pattern.height() == 0) return 0;
            // In C++ the remainder of a negative number is negative or zero, so the width is added
            // to bring it into range: with width 8, x = -1 gives -1, then 7, the last column.
            const int px = ((x % pattern.width()) + pattern.width()) % pattern.width();
            const int py = ((y % pattern.height()) + pattern.height()) % pattern.height();
            return pattern.Row(py)[px] & kRgbMask;
        }
        case Brush::Kind::kNull:
            break;
    }
    return 0;
}

// The area is in bitmap coordinates, while the brush is asked in the caller's coordinates, so
// hatches and patterns are aligned to the origin and not to the area being filled.
void DC::FillWithBrush(const Region& bitmapArea, const Brush& brush) {
    if (brush.kind() == Brush::Kind::kNull) return;
    Region area = bitmapArea;
    area.Combine(area, clip_, RGN_AND);
    if (brush.kind() == Brush::Kind::kPattern) brush.pattern()->BeginDirect();
    target_->BeginDirect();
    const bool solid = brush.kind() == Brush::Kind::kSolid;
    const bool skipBackground = brush.kind() == Brush::Kind::kHatched && bkMode_ == TRANSPARENT;
    for (const RECT& r : area.Rects()) {
        for (int by = r.top; by < r.bottom; ++by) {
            std::uint32_t* row = target_->Row(by);
            if (solid) {
                std::fill(row + r.left, row + r.right, PixelOf(brush.colour()));
                continue;
            }
            const int y = by - origin_.y;
            for (int bx = r.left; bx < r.right; ++bx) {
                const int x = bx - origin_.x;
                if (skipBackground && !brush.HatchCovers(x, y)) continue;
                row[bx] = BrushPixel(brush, x, y);
            }
        }
    }
    target_->EndDirect();
}

POINT DC::MoveToEx(POINT to) {
    return std::exchange(position_, to);
}

bool DC::LineTo(POINT to) {
    const auto lock = target_->Lock();
    const std::array<POINT, 2> line{position_, to};
    DrawLines(line);
    // The next line starts at this point. A one-pixel line leaves its end point undrawn, so the
    // following one draws it as its first pixel.
    position_ = to;
    return true;
}

bool DC::PolylineTo(std::span<const POINT> points) {
    const auto lock = target_->Lock();
    // No points is a success that leaves the position alone; it also protects the call to back()
    // below.
    if (points.empty()) return true;
    std::vector<POINT> line{position_};
    line.insert(line.end(), points.begin(), points.end());
    DrawLines(line);
    position_ = points.back();
    return true;
}

bool DC::Polyline(std::span<const POINT> points) {
    const auto lock = target_->Lock();
    if (points.size() < 2) return false;
    DrawLines(points);
    return true;
}

void DC::DrawLines(std::span<const POINT> points) {
    if (pen_.style == PS_NULL || points.size() < 2) return;
    if (IsCosmetic(pen_)) {
        // One counter runs through all segments, so a dash pattern carries on around the corners
        // instead of starting again at each point.
        int styleStep = 0;
        target_->BeginDirect();
        for (std::size_t i = 1; i < points.size(); ++i)
            CosmeticLine(points[i - 1], points[i], styleStep);
        target_->EndDirect();
        return;
    }
    StrokePath([&](cairo_t* cr) {
        // Half a pixel is added because cairo's whole coordinates lie on pixel edges; the stroke
        // is then centred on the pixels.
        cairo_move_to(cr, points[0].x + 0.5, points[0].y + 0.5);
        for (const POINT& p : points.subspan(1))
            cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
    });
}

// Bresenham's line, without its last point, as the platform draws one-pixel lines.
void DC::CosmeticLine(POINT from, POINT to, int& styleStep) {
    const std::span<const int> runs = StyleRuns(pen_.style);
    const std::uint32_t ink = PixelOf(pen_.colour);
    const std::uint32_t gap = PixelOf(bkColour_);
    const int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    const int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    // dy is kept negative, so the error starts as the difference of the two distances. From (0, 0)
    // to (3, 1) it starts at 2, and the loop visits (0, 0), (1, 0) and (2, 1), then stops on
    // reaching (3, 1).
    int error = dx + dy;
    POINT p = from;
    // A line whose ends are equal draws nothing.
    while (p != to) {
        // The step advances for clipped pixels as well, so the dashes do not shift with the clip.
        const bool on = runs.empty() || StyleOn(runs, styleStep++);
        const int bx = p.x + origin_.x, by = p.y + origin_.y;
        // Gaps are painted in the background colour in opaque mode and left untouched otherwise.
        if ((on || bkMode_ == OPAQUE) && InClip(bx, by)) target_->Row(by)[bx] = on ? ink : gap;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.y += sy;
        }
    }
}

void DC::StrokePath(const std::function<void(cairo_t*)>& path) {
    if (pen_.style == PS_NULL) return;
    ContextPtr cr = Cairo();
    cairo_set_line_width(cr.get(), std::max(1, pen_.width));
    cairo_set_line_cap(cr.get(), IsCosmetic(pen_) ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr.get(), CAIRO_LINE_JOIN_ROUND);
    path(cr.get());
    // Dash styles apply to one-pixel pens; wider pens are stroked unbroken whatever their style.
    const std::span<const int> runs =
        IsCosmetic(pen_) ? StyleRuns(pen_.style) : std::span<const int>{};
    if (!runs.empty()) {
        if (bkMode_ == OPAQUE) {
            SetSource(cr.get(), bkColour_);
            // The whole outline is laid down in the background colour first, and the dashes go
            // over it. The path has to be preserved for that second stroke.
            cairo_stroke_preserve(cr.get());
        }
        std::vector<double> dashes(runs.begin(), runs.end());
        cairo_set_dash(cr.get(), dashes.data(), int(dashes.size()), 0);
    }
    SetSource(cr.get(), pen_.colour);
    cairo_stroke(cr.get());
}

bool DC::Rectangle(const RECT& given) {
    const auto lock = target_->Lock();
    const RECT r = Normalised(given);
    if (IsEmpty(r)) return true;
    if (pen_.style == PS_NULL) {
        // Without an outline the area is one pixel smaller at the right and bottom: {0, 0, 10, 5}
        // fills 9 by 4 pixels.
        FillWithBrush(Region(ToBitmap({r.left, r.top, r.right - 1, r.bottom - 1})), brush_);
        return true;
    }
    if (IsCosmetic(pen_)) {
        // Just the inside is filled, as the outline takes the outer pixels. For {0, 0, 10, 5} that
        // is {1, 1, 9, 4}, with right and bottom exclusive.
        FillWithBrush(Region(ToBitmap({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1})), brush_);
        // The outline returns to its first corner because each segment omits its end point; the
        // next segment, or the first one, draws that corner.
        const POINT corners[] = {{r.left, r.top},
                                 {r.right - 1, r.top},
                                 {r.right - 1, r.bottom - 1},
                                 {r.left, r.bottom - 1},
                                 {r.left, r.top}};
        DrawLines(corners);
        return true;
    }
    FillWithBrush(Region(ToBitmap(r)), brush_);
    StrokePath([&](cairo_t* cr) {
        // The path runs through the centres of the edge pixels: for {0, 0, 10, 5} from 0.5 to 9.5
        // across and 0.5 to 4.5 down. A wide pen therefore covers part of the fill, which is why
        // the fill comes first.
        cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.width() - 1, r.height() - 1);
    });
    return true;
}

bool DC::RoundRect(const RECT& given, int ellipseWidth, int ellipseHeight) {
    const auto lock = target_->Lock();
    const RECT r = Normalised(given);
    if (IsEmpty(r)) return true;
    Region inside = Region::RoundRect(r, ellipseWidth, ellipseHeight);
    inside.Offset(origin_.x, origin_.y);
    FillWithBrush(inside, brush_);
    // The radius is half the ellipse, less half a pixel because the path runs through pixel
    // centres: an ellipse 16 wide gives 7.5. Widths 0 and 1 give -0.5 and 0, for which the path
    // below falls back to a plain rectangle.
    const double rx = std::clamp(ellipseWidth, 0, r.width()) / 2.0 - 0.5;
    const double ry = std::clamp(ellipseHeight, 0, r.height()) / 2.0 - 0.5;
    StrokePath([&](cairo_t* cr) {
        const double l = r.left + 0.5, t = r.top + 0.5, rt = r.right - 0.5, b = r.bottom - 0.5;
        if (rx <= 0 || ry <= 0) {
            cairo_rectangle(cr, l, t, rt - l, b - t);
            return;
        }
        detail::RoundRectPath(cr, l, t, rt, b, rx, ry);
    });
    return true;
}

bool DC::FillRect(const RECT& r, const Brush& brush) {
    const auto lock = target_->Lock();
    FillWithBrush(Region(ToBitmap(r)), brush);
    return true;
}

bool DC::PatBlt(int x, int y, int width, int height, RasterOp op) {
    // Operations that read a source are refused, as there is none. This context is passed to
    // StretchBlt just to fill the parameter, and its pixels are not copied as a source.
    if (UsesSource(op)) return false;
    if (UsesPattern(op) && brush_.kind() == Brush::Kind::kNull) return true;
    const RECT to = Normalised({x, y, x + width, y + height});
    return StretchBlt(to.left, to.top, to.width(), to.height(), *this, 0, 0, to.width(),
                      to.height(), op);
}

bool DC::BitBlt(int x, int y, int width, int height, const DC& source, int sx, int sy,
                RasterOp op) {
    return StretchBlt(x, y, width, height, source, sx, sy, width, height, op);
}

bool DC::StretchBlt(int x, int y, int width, int height, const DC& source, int sx, int sy,
                    int sourceWidth, int sourceHeight, RasterOp op) {
    std::unique_lock targetLock(target_->mutex(), std::defer_lock);
    std::unique_lock sourceLock(source.target_->mutex(), std::defer_lock);
    // std::lock takes both without deadlock when two threads blit between the same bitmaps in
    // opposite directions. When source and target are one bitmap, the recursive mutex can be taken
    // twice.
    std::lock(targetLock, sourceLock);
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return true;
    bool mirrorX = false, mirrorY = false;
    // A negative size is turned into a positive one from the other edge: x = 10 with width -4
    // becomes x = 6 with width 4, mirrored. Negative widths on both sides cancel out.
    if (width < 0) x += width, width = -width, mirrorX = !mirrorX;
    if (height < 0) y += height, height = -height, mirrorY = !mirrorY;
    if (sourceWidth < 0) sx += sourceWidth, sourceWidth = -sourceWidth, mirrorX = !mirrorX;
    if (sourceHeight < 0) sy += sourceHeight, sourceHeight = -sourceHeight, mirrorY = !mirrorY;

    const std::uint8_t table = TruthTable(op);
    const bool usesSource = UsesSource(op);
    const bool usesPattern = UsesPattern(op);
    const RECT to = ToBitmap({x, y, x + width, y + height});
    const RECT from =
        RectOfSize(sx + source.origin_.x, sy + source.origin_.y, sourceWidth, sourceHeight);
    // An operation without a source passes an empty rectangle, so nothing is copied.
    const SourceCopy copy(*source.target_, usesSource ? from : RECT{});
    const bool solidPattern = brush_.kind() == Brush::Kind::kSolid;
    const std::uint32_t solid = PixelOf(brush_.colour());
    if (brush_.kind() == Brush::Kind::kPattern) brush_.pattern()->BeginDirect();

    target_->BeginDirect();
    for (const RECT& r : ClippedRects(to)) {
        for (int by = r.top; by < r.bottom; ++by) {
            std::uint32_t* row = target_->Row(by);
            // Steps are counted from the full destination rectangle, not from the clipped piece,
            // so the clip does not change which source pixel lands where.
            const int srcY = MapStep(by - to.top, height, sourceHeight, from.top, mirrorY);
            for (int bx = r.left; bx < r.right; ++bx) {
                std::uint32_t s = 0;
                if (usesSource) {
                    const int srcX = MapStep(bx - to.left, width, sourceWidth, from.left, mirrorX);
                    // Where the source point is outside its bitmap, the destination pixel keeps
                    // its value.
                    if (!copy.Has(srcX, srcY)) continue;
                    s = copy.At(srcX, srcY);
                }
                const std::uint32_t p = !usesPattern ? 0
                                        : solidPattern
                                            ? solid
                                            : BrushPixel(brush_, bx - origin_.x, by - origin_.y);
                const std::uint32_t d = row[bx];
                std::uint32_t result;
                // The cases are shortcuts for single truth tables, in which p is 0xF0, s is 0xCC
                // and d is 0xAA. So 0x88 is 0xCC & 0xAA, or s & d, and 0x55 is the inverse of
                // 0xAA.
                switch (table) {
                    case 0xCC:
                        result = s;
                        break;
                    case 0xF0:
                        result = p;
                        break;
                    case 0xA0:
                        result = p & d;
                        break;
                    case 0x55:
                        result = ~d;
                        break;
                    case 0x88:
                        result = s & d;
                        break;
                    default:
                        result = ApplyRasterOp(table, p, s, d);
                }
                // Operations such as ~d also set bits outside the colour; the mask clears them.
                row[bx] = result & kRgbMask;
            }
        }
    }
    target_->EndDirect();
    return true;
}

// Returns the colour it was given, or CLR_INVALID when the point is clipped away and nothing is
// written. Bitmap::SetPixel takes the lock for the write.
COLORREF DC::SetPixel(int x, int y, COLORREF colour) {
    const int bx = x + origin_.x, by = y + origin_.y;
    if (!InClip(bx, by)) return CLR_INVALID;
    target_->SetPixel(bx, by, colour);
    return colour;
}

COLORREF DC::GetPixel(int x, int y) const {
    const int bx = x + origin_.x, by = y + origin_.y;
    if (!InClip(bx, by)) return CLR_INVALID;
    return target_->Pixel(bx, by);
}

bool DC::TextOut(int x, int y, std::u16string_view text, Reading reading) {
    const auto font = detail::Realize(font_);
    const auto shaped = detail::Shape(*font, text, reading);
    DrawShaped(x, y, *shaped);
    // The underline is drawn after the glyphs, placed from the baseline at y + tmAscent. Empty
    // text has no width and gets none.
    if (font_.underline && shaped->width() > 0) {
        const auto lock = target_->Lock();
        ContextPtr cr = Cairo();
        SetSource(cr.get(), textColour_);
        cairo_rectangle(cr.get(), x, y + font->metrics.tmAscent + font->underlineOffset,
                        shaped->width(), font->underlineThickness);
        cairo_fill(cr.get());
    }
    return true;
}

// y is the top of the text. In opaque mode a box of the text's width and the font's full height is
// filled first, so that the glyphs land on top of it.
bool DC::DrawShaped(int x, int y, const ShapedText& text) {
    if (bkMode_ == OPAQUE) {
        const auto lock = target_->Lock();
        const int height = detail::Realize(font_)->metrics.tmHeight;
        FillWithBrush(Region(ToBitmap(RectOfSize(x, y, text.width(), height))),
                      Brush::Solid(bkColour_));
    }
    DrawGlyphs(text, y + text.ascent(),
               [&](const detail::ShapedGlyph& g) { return std::optional<double>(x + g.x); });
    return true;
}

bool DC::DrawClusters(int y, const ShapedText& text, std::size_t from, std::size_t to,
                      std::span<const int> lefts) {
    // This limit keeps both look-ups below in range: units stay within the text, and g.unit - from
    // within lefts.
    to = std::min({to, text.size(), from + lefts.size()});
    const auto& clusterLefts = text.lefts();
    DrawGlyphs(text, y + text.ascent(), [&](const detail::ShapedGlyph& g) -> std::optional<double> {
        if (g.unit < from || g.unit >= to) return std::nullopt;
        // The glyph keeps its distance from its cluster's own left edge. If that edge is 37, the
        // glyph's x is 38.5 and the requested left is 40, it is drawn at 41.5.
        return lefts[g.unit - from] + (g.x - clusterLefts[g.unit]);
    });
    return true;
}

void DC::DrawGlyphs(const ShapedText& text, int baseline,
                    const std::function<std::optional<double>(const detail::ShapedGlyph&)>& xOf) {
    const auto lock = target_->Lock();
    // Glyphs are drawn from the fonts' faces: the context, which holds the last font set on it,
    // goes before the libraries' lock.
    const auto libraries = detail::LockTextLibraries();
    ContextPtr cr = Cairo();
    SetSource(cr.get(), textColour_);
    // Runs of glyphs of one font, each drawn in one call.
    std::vector<cairo_glyph_t> run;
    // The start value stands for no font. The first real glyph differs from it and calls flush,
    // which returns on the empty run before using it as an index.
    std::size_t runFont = detail::ShapedGlyph::kMissingBox;
    const auto flush = [&] {
        if (run.empty()) return;
        cairo_set_scaled_font(cr.get(), text.fonts()[runFont].get());
        cairo_show_glyphs(cr.get(), run.data(), int(run.size()));
        run.clear();
    };
    std::vector<std::pair<double, int>> boxes;  // where a character no font has stands
    for (const detail::ShapedGlyph& g : text.glyphs()) {
        const auto x = xOf(g);
        if (!x) continue;
        if (g.font == detail::ShapedGlyph::kMissingBox) {
            // For a missing character the index field holds the advance, used as the box's width,
            // and not a glyph number.
            boxes.emplace_back(*x, int(g.index));
            continue;
        }
        // The run has to be flushed before runFont changes, since flush draws it with the font
        // that runFont names.
        if (g.font != runFont) flush();
        runFont = g.font;
        run.push_back({g.index, *x, baseline + double(g.y)});
    }
    flush();
    // A character no font has: a box one pixel in from its advance, as high as a capital,
    // standing on the baseline.
    const int boxHeight = std::max(3, text.ascent() * 7 / 10);
    for (const auto& [x, advance] : boxes) {
        // A narrower advance would make the rectangle's width negative.
        if (advance < 3) continue;
        // With x = 0 and an advance of 10 the outline runs from 1.5 to 8.5, covering pixels 1 to 8
        // and leaving one free on each side.
        cairo_rectangle(cr.get(), x + 1.5, baseline - boxHeight + 0.5, advance - 3, boxHeight - 1);
    }
    cairo_set_line_width(cr.get(), 1);
    cairo_stroke(cr.get());
}

SIZE DC::GetTextExtentPoint(std::u16string_view text) const {
    return gdi::GetTextExtentPoint(font_, text);
}

TEXTMETRIC DC::GetTextMetrics() const {
    return gdi::GetTextMetrics(font_);
}

bool DC::DrawImage(const Image& image, int x, int y) {
    return DrawImage(image, RectOfSize(x, y, image.width(), image.height()));
}

bool DC::DrawImage(const Image& image, const RECT& given) {
    const auto lock = target_->Lock();
    const RECT to = Normalised(given);
    // An image without width or height would make the scale below divide by zero.
    if (IsEmpty(to) || image.width() == 0 || image.height() == 0) return true;
    ContextPtr cr = Cairo();
    cairo_rectangle(cr.get(), to.left, to.top, to.width(), to.height());
    cairo_clip(cr.get());
    // The move comes before the scaling, so it is measured in the caller's pixels and not in
    // enlarged image pixels.
    cairo_translate(cr.get(), to.left, to.top);
    cairo_scale(cr.get(), double(to.width()) / image.width(), double(to.height()) / image.height());
    cairo_set_source_surface(cr.get(), image.surface(), 0, 0);
    // The filter belongs to the current source pattern, so it is set after the source. Nearest
    // keeps enlarged pixels sharp instead of blending neighbours.
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
    cairo_paint(cr.get());
    return true;
}

}  // namespace vl::gdi
