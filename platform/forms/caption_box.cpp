/*
 * Wires a text box's events so that it behaves as a label or a link. Nearly every handler first
 * runs the same settling step, because any mouse or key event may bring back a caret or a
 * selection; the action or the passing on of the focus follows it.
 */
#include "platform/forms/caption_box.h"

#include <memory>

#include "platform/forms/screen_object.h"
#include "platform/win/caret.h"

namespace vl::forms {
namespace {

constexpr int kArrow = 1;

void Underline(TextBox& box, bool on) {
    Font font = box.GetFont();
    // Settling runs on each mouse move, so an unchanged font is not set again.
    if (font.Underline == on) return;
    font.Underline = on;
    box.SetFont(font);
}

}  // namespace

void HideCaretAndSelection(TextBox& box) {
    win::HideCaret(box.hWnd());
    box.SelStart(0);
}

void LinkEntered(TextBox& box) {
    HideCaretAndSelection(box);
    Underline(box, true);
    box.MousePointer(kArrow);
}

void LinkLeft(TextBox& box, OLE_COLOR colour) {
    win::HideCaret(box.hWnd());
    box.SelStart(0);
    Underline(box, false);
    box.ForeColor(colour);
}

// Assigns the box's event handlers and so replaces those set earlier; a form that needs its own
// must set them afterwards.
void MakeCaptionBox(TextBox& box, CaptionBoxOptions options) {
    // The handlers share the options and reach the box by pointer: they live as long as the box.
    auto shared = std::make_shared<const CaptionBoxOptions>(std::move(options));
    TextBox* self = &box;
    const auto settle = [self, shared] {
        if (shared->link)
            LinkEntered(*self);
        else
            HideCaretAndSelection(*self);
    };
    const auto activate = [self, shared, settle] {
        settle();
        if (shared->activate) shared->activate();
    };
    box.Click = activate;
    box.DblClick = activate;
    box.GotFocus = [self, shared, settle] {
        settle();
        Control* target = shared->passFocusTo ? shared->passFocusTo() : nullptr;
        // The test against self keeps a box from passing the focus to itself, which would start
        // GotFocus again.
        if (target && target != self && target->CanTakeFocus()) target->SetFocus();
    };
    box.MouseMove = [self, shared, settle](int, int, double, double) {
        settle();
        if (shared->link)
            self->MousePointer(kArrow);
        else if (shared->arrowProgramWide)
            Screen().MousePointer(kArrow);
    };
    const auto onMouse = [settle](int, int, double, double) { settle(); };
    box.MouseDown = onMouse;
    box.MouseUp = onMouse;
    const auto onKey = [settle](int&, int) { settle(); };
    box.KeyDown = onKey;
    box.KeyUp = onKey;
    box.KeyPress = [shared, settle](int& keyAscii) {
        settle();
        // A character that a handler has set to 0 counts as none and does not start the link.
        if (shared->link && keyAscii != 0 && shared->activate) shared->activate();
    };
    if (shared->link)
        box.LostFocus = [self, shared] {
            // Without a colour in the options, the box's colour at that moment is set again, so it
            // stays.
            LinkLeft(*self, shared->linkLeftColour.value_or(self->ForeColor()));
        };
}

}  // namespace vl::forms
