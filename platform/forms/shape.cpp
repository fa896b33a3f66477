/*
 * Paints a rectangle from a few stored looks and lets them be read and set directly or by name.
 * The setters store the value and ask for a repaint, and LetOwn goes through them, so late-bound
 * writes meet the same range checks as direct ones.
 */
#include "platform/forms/shape.h"

#include "platform/forms/drawing.h"
#include "platform/forms/late_binding.h"
#include "platform/forms/twips.h"
#include "platform/vb/error.h"

namespace vl::forms {

Shape::Shape(const ControlSite& site) : Control(site, ControlKind::Shape) {}

std::unique_ptr<Control> Shape::MakeSibling() const {
    return std::unique_ptr<Shape>(new Shape(*this));
}

void Shape::Paint(gdi::DC& dc) const {
    // Painting is relative to the shape's own top left corner, not to its container's.
    const win::RECT r{0, 0, TwipsToPixelsX(Width()), TwipsToPixelsY(Height())};
    if (backStyle_ == 1) drawing::Fill(dc, r, drawing::Colour(BackColor()));
    if (borderStyle_ == 0) return;
    const COLORREF colour = drawing::Colour(borderColor_);
    // Each pass frames a rectangle one pixel further in and stops once nothing is left inside. A
    // shape of 10 by 4 pixels with a width of 5 gets two passes, as the third would have top 2 and
    // bottom 2.
    for (int i = 0; i < borderWidth_ && r.left + 2 * i < r.right && r.top + 2 * i < r.bottom; ++i)
        drawing::Frame(dc, {r.left + i, r.top + i, r.right - i, r.bottom - i}, colour);
}

void Shape::BorderColor(OLE_COLOR colour) {
    borderColor_ = colour;
    Invalidate();
}

void Shape::BorderWidth(int width) {
    // Raising before the assignment leaves the old width in force.
    if (width < 1) vb::Raise(vb::kInvalidPropertyValue);
    borderWidth_ = width;
    Invalidate();
}

void Shape::BorderStyle(int style) {
    if (style != 0 && style != 1) vb::Raise(vb::kInvalidPropertyValue);
    borderStyle_ = style;
    Invalidate();
}

void Shape::BackStyle(int style) {
    if (style != 0 && style != 1) vb::Raise(vb::kInvalidPropertyValue);
    backStyle_ = style;
    Invalidate();
}

bool Shape::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"BorderColor")) {
        // System colours have the top bit set, so the default 0x80000012 reads back as a negative
        // LONG; the cast in LetOwn restores the same bits.
        out = com::Variant(LONG(borderColor_));
    } else if (IsMember(name, u"BorderWidth")) {
        out = com::Variant(LONG(borderWidth_));
    } else if (IsMember(name, u"BorderStyle")) {
        out = com::Variant(LONG(borderStyle_));
    } else if (IsMember(name, u"BackStyle")) {
        out = com::Variant(LONG(backStyle_));
    } else {
        return false;
    }
    return true;
}

bool Shape::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"BorderColor")) {
        BorderColor(static_cast<OLE_COLOR>(LongOf(value)));
    } else if (IsMember(name, u"BorderWidth")) {
        BorderWidth(LongOf(value));
    } else if (IsMember(name, u"BorderStyle")) {
        BorderStyle(LongOf(value));
    } else if (IsMember(name, u"BackStyle")) {
        BackStyle(LongOf(value));
    } else {
        return false;
    }
    return true;
}

}  // namespace vl::forms
