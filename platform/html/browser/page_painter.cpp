/*
 * Paints a page by walking its display list in order, laying down each text run's background
 * before its glyphs. Font, pen, brush and background mode are chosen once before the loop, and
 * only the text colour changes from run to run. Run colours arrive as text and are parsed here, an
 * unreadable one counting as none.
 */
#include "platform/html/browser/page_painter.h"

#include <optional>

#include "platform/gdi/shaper.h"
#include "platform/html/browser/page_font.h"
#include "platform/html/page_display.h"
#include "platform/html/view.h"

namespace vl::html::detail {
namespace {

// The selection as browsers show it: white text on blue, over any colours of the page.
constexpr COLORREF kSelectionBack = RGB(0, 120, 215);
constexpr COLORREF kSelectionText = RGB(255, 255, 255);

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// A colour as the colour commands take it: "rrggbb" or "#rrggbb" (or "#rgb").
std::optional<COLORREF> ParseColour(std::u16string_view text) {
    if (text.starts_with(u"#")) text.remove_prefix(1);
    int digits[6];
    // The array holds six digits, so the loop stops there; a longer text then fails both length
    // tests and gives no colour.
    for (std::size_t i = 0; i < text.size() && i < 6; ++i)
        if ((digits[i] = HexDigit(text[i])) < 0) return std::nullopt;
    if (text.size() == 6)
        return RGB(std::uint8_t(digits[0] * 16 + digits[1]),
                   std::uint8_t(digits[2] * 16 + digits[3]),
                   std::uint8_t(digits[4] * 16 + digits[5]));
    // Multiplying by 17 doubles the digit: 8 becomes 136, which is 0x88.
    if (text.size() == 3)
        return RGB(std::uint8_t(digits[0] * 17), std::uint8_t(digits[1] * 17),
                   std::uint8_t(digits[2] * 17));
    return std::nullopt;
}

win::RECT RectOf(const Box& b) {
    return {b.left, b.top, b.right, b.bottom};
}

}  // namespace

void PaintPage(gdi::DC& dc, Tree& page, const win::RECT& area) {
    const View view(page);
    dc.FillRect(area, gdi::Brush::Solid(RGB(255, 255, 255)));
    const gdi::Font font = PageFont(view.zoom());
    dc.SelectFont(font);
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SelectPen({gdi::PS_SOLID, 1, RGB(160, 160, 160)});
    // With a null brush, Rectangle draws the outline alone and leaves what is already painted
    // inside it.
    dc.SelectBrush(gdi::Brush::Null());
    for (const DisplayRun& run :
         DisplayList(page, {area.left, area.top, area.right, area.bottom})) {
        if (run.kind == DisplayRun::Kind::Object) {
            dc.Rectangle(RectOf(run.box));
            continue;
        }
        if (run.selected) {
            dc.FillRect(RectOf(run.box), gdi::Brush::Solid(kSelectionBack));
            dc.SetTextColor(kSelectionText);
        } else {
            if (const auto back = ParseColour(run.backColor))
                dc.FillRect(RectOf(run.box), gdi::Brush::Solid(*back));
            dc.SetTextColor(ParseColour(run.foreColor).value_or(RGB(0, 0, 0)));
        }
        for (const DisplayPiece& piece : run.pieces) {
            // The whole unit is shaped even when the piece covers only part of it, so that glyphs
            // that depend on their neighbours keep their form; only the clusters from piece.from
            // on, one for each entry of lefts, are drawn.
            const auto shaped = gdi::Shape(
                font, piece.unit,
                piece.rightToLeft ? gdi::Reading::RightToLeft : gdi::Reading::LeftToRight);
            dc.DrawClusters(run.box.top, *shaped, piece.from, piece.from + piece.lefts.size(),
                            piece.lefts);
        }
    }
}

}  // namespace vl::html::detail
