/*
 * Turns control properties such as OLE colours, fonts and captions into calls on a gdi::DC. Fill
 * and Frame are the base; Bevel draws half-frames, and DrawEdge nests two of them, or shifts two
 * Frames, for the 3-D edges. Caption draws what ShownText returns and walks the caption again to
 * find which shown letter to underline. No state is kept between calls, and right and bottom are
 * exclusive.
 */
#include "platform/forms/drawing.h"

#include "platform/desktop/screen.h"
#include "platform/gdi/geometry.h"

namespace vl::forms::drawing {

namespace {
// System colours of the 3-D look that colour.h does not name.
constexpr int kButtonShadow = 16;
constexpr int kButtonHighlight = 20;
constexpr int kDarkShadow = 21;
}  // namespace

COLORREF Colour(OLE_COLOR colour) {
    return colour::TranslateColor(colour).value_or(RGB(0, 0, 0));
}

COLORREF SysColour(int index) {
    return colour::GetSysColor(index);
}

gdi::Font GdiFont(const Font& font) {
    return {.face = font.Name,
            .height = gdi::HeightFromPoints(font.Size, desktop::PixelsPerInch()),
            .weight = font.Bold ? gdi::FW_BOLD : gdi::FW_NORMAL,
            .italic = font.Italic,
            .underline = font.Underline};
}

void Fill(gdi::DC& dc, const win::RECT& r, COLORREF colour) {
    dc.FillRect(r, gdi::Brush::Solid(colour));
}

void Frame(gdi::DC& dc, const win::RECT& r, COLORREF colour) {
    // Without this test a rectangle with no width but some height would still get strips, through
    // right - 1, outside itself.
    if (gdi::IsEmpty(r)) return;
    const gdi::Brush brush = gdi::Brush::Solid(colour);
    dc.FillRect({r.left, r.top, r.right, r.top + 1}, brush);
    dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, brush);
    dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, brush);
    dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, brush);
}

namespace {
// Top-left and bottom-right lines of one pixel.
void Bevel(gdi::DC& dc, const win::RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    // The top-left lines stop one pixel short, so the bottom-right ones own the shared corners: in
    // a 10 by 10 rectangle the top line covers x 0 to 8 and the right line all of x 9.
    dc.FillRect({r.left, r.top, r.right - 1, r.top + 1}, gdi::Brush::Solid(topLeft));
    dc.FillRect({r.left, r.top, r.left + 1, r.bottom - 1}, gdi::Brush::Solid(topLeft));
    dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, gdi::Brush::Solid(bottomRight));
    dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, gdi::Brush::Solid(bottomRight));
}
win::RECT Shrunk(const win::RECT& r, int by) {
    return {r.left + by, r.top + by, r.right - by, r.bottom - by};
}
}  // namespace

void DrawEdge(gdi::DC& dc, const win::RECT& r, Edge edge) {
    const COLORREF light = SysColour(kButtonHighlight);
    const COLORREF face = SysColour(colour::COLOR_BTNFACE);
    const COLORREF shadow = SysColour(kButtonShadow);
    const COLORREF dark = SysColour(kDarkShadow);
    switch (edge) {
        case Edge::Raised:
            Bevel(dc, r, light, dark);
            Bevel(dc, Shrunk(r, 1), face, shadow);
            break;
        case Edge::Sunken:
            Bevel(dc, r, shadow, light);
            Bevel(dc, Shrunk(r, 1), dark, face);
            break;
        case Edge::Etched:
            // Two frames one pixel apart make a groove: for 0,0,10,10 the shadow one spans 0 to 8
            // and the light one 1 to 9. The light one is drawn second and wins where they cross.
            Frame(dc, {r.left, r.top, r.right - 1, r.bottom - 1}, shadow);
            Frame(dc, {r.left + 1, r.top + 1, r.right, r.bottom}, light);
            break;
    }
}

std::u16string ShownText(std::u16string_view caption) {
    std::u16string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        // The unit after a mark is taken as it stands, so "&&" gives one "&"; a single "&" at the
        // very end marks nothing and is shown.
        if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
        shown.push_back(caption[i]);
    }
    return shown;
}

std::vector<win::RECT> RectsOver(std::span<const gdi::LineCluster> clusters, int from, int to,
                                 int x, int top, int bottom) {
    std::vector<win::RECT> rects;
    for (const gdi::Stretch& s : gdi::StretchesOf(clusters, from, to))
        rects.push_back({x + s.left, top, x + s.right, bottom});
    return rects;
}

void Caption(gdi::DC& dc, const win::RECT& r, std::u16string_view caption, const Font& font,
             COLORREF colour, Align align, bool enabled) {
    const std::u16string shown = ShownText(caption);
    // Where the access key falls in the shown text, if the caption has one.
    int key = -1;
    // Must treat "&" exactly as ShownText does, or the underline lands under another letter. `at`
    // counts shown units: in "Save && E&xit" the "&&" is unit 5 and the x unit 8, so key is 8. The
    // first access key wins.
    for (std::size_t i = 0, at = 0; i < caption.size(); ++i, ++at) {
        if (caption[i] != u'&' || i + 1 >= caption.size()) continue;
        ++i;
        if (caption[i] != u'&' && key < 0) key = static_cast<int>(at);
    }
    const gdi::Font drawn = GdiFont(font);
    dc.SelectFont(drawn);
    dc.SetBkMode(gdi::TRANSPARENT);
    // The key's underline goes under its letter as the line draws it.
    const std::vector<gdi::LineCluster> clusters =
        gdi::LineClusters(drawn, shown, gdi::Reading::LeftToRight);
    const gdi::TEXTMETRIC tm = dc.GetTextMetrics();
    const int width = gdi::LineWidth(clusters);
    int x = r.left;
    if (align == Align::Centre) x = r.left + (r.width() - width) / 2;
    if (align == Align::Right) x = r.right - width;
    const int y = r.top + (r.height() - tm.tmHeight) / 2;
    auto draw = [&](int dx, int dy, COLORREF c) {
        dc.SetTextColor(c);
        dc.TextOut(x + dx, y + dy, shown);
        // tmAscent reaches from the top of the line to the baseline, so the underline sits just
        // below it.
        const int line = y + dy + tm.tmAscent + 1;
        for (const win::RECT& under : RectsOver(clusters, key, key + 1, x + dx, line, line + 1))
            dc.FillRect(under, gdi::Brush::Solid(c));
    };
    if (enabled) {
        draw(0, 0, colour);
    } else {
        // The highlight copy goes first, one pixel down and right, so that the shadow copy lies
        // over it; `colour` is not used for a disabled caption.
        draw(1, 1, SysColour(kButtonHighlight));
        draw(0, 0, SysColour(kButtonShadow));
    }
}

void DrawPictureAt(gdi::DC& dc, const Picture& picture, win::POINT at) {
    if (const auto& image = picture.image()) dc.DrawImage(*image, at.x, at.y);
}

void DrawPictureInto(gdi::DC& dc, const Picture& picture, const win::RECT& into) {
    if (const auto& image = picture.image()) dc.DrawImage(*image, into);
}

gdi::DC Inside(const gdi::DC& dc, const win::RECT& r) {
    // Origins add up, so contexts can be nested: dc at 10,10 and r at 5,20 give 15,30. The clip
    // region is relative to that new origin.
    const win::POINT origin{dc.origin().x + r.left, dc.origin().y + r.top};
    return gdi::DC(dc.bitmap(), origin, gdi::Region(win::RECT{0, 0, r.width(), r.height()}));
}

}  // namespace vl::forms::drawing
