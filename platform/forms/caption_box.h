// Caption and link boxes: borderless text boxes on a dialog's face that stand for a label (the
// caption of a control, a tab's caption, fixed text) or for a link. Such a box never shows a
// caret or a selection, whatever the user does to it; the focus it gets goes on to the control it
// captions; a click (or double click) does what the caption stands for, such as selecting its
// tab; and a link is underlined while the pointer or the focus is on it and does its action on a
// click or on any typed character.
//
//     MakeCaptionBox(*lblClear, {.passFocusTo = [this] { return &*sdrOpacity; }});
//     MakeCaptionBox(*txtVisitVL, {.activate = [this] { OpenSite(); }, .link = true});
//
// The box's design (text, border, colours, Locked) stays the form's; this wires its events. The
// form's own handlers elsewhere take a link's look off when the pointer moves away (LinkLeft).
#pragma once

#include <functional>
#include <optional>

#include "platform/base/colour.h"
#include "platform/forms/text_box.h"

namespace vl::forms {

struct CaptionBoxOptions {
    // The control that takes the focus when the box gets it, asked at that moment. Null, or a
    // control that cannot take the focus now (disabled, hidden), leaves the focus on the box.
    std::function<Control*()> passFocusTo{};
    // What a click or double click does; for a link, a typed character too.
    std::function<void()> activate{};
    // The pointer over a caption becomes the program-wide arrow (Screen().MousePointer), which
    // stays until the program sets it back; a link shows the arrow as its own pointer instead.
    bool arrowProgramWide = true;
    bool link = false;
    // A link's text colour once the focus has left it (none: the colour stays).
    std::optional<OLE_COLOR> linkLeftColour{};
};

void MakeCaptionBox(TextBox& box, CaptionBoxOptions options);

// The caption rule: the caret hidden, the selection empty at the start.
void HideCaretAndSelection(TextBox& box);
// A link under the pointer or with the focus: underlined, the arrow as its pointer, no caret or
// selection.
void LinkEntered(TextBox& box);
// A link the pointer or the focus has left: no underline, and `colour` as its text colour.
void LinkLeft(TextBox& box, OLE_COLOR colour);

}  // namespace vl::forms
