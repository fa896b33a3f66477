// Tooltips: a control's ToolTipText shown in a small window by the pointer once the pointer has
// rested on the control for kToolTipDelay, as the platform shows them.
//
//   - The delay runs on the layer's clock (win::SetTimer), from the pointer's last move over the
//     control; a move over the same control starts it again, so the tooltip comes when the
//     pointer stops. Ticks arrive through the thread's messages: a thread that does not pump shows
//     nothing.
//   - The tooltip goes when the pointer moves onto another control or the form's own surface, or
//     when a mouse button goes down; and, looked at every kToolTipCheck while it shows, when the
//     pointer has left the control another way (off the form, under another window), the control
//     is hidden or disabled, its form hidden or unloaded, and after kToolTipShownFor. After a
//     press or that time it comes again only once the pointer has left the control.
//   - A control with an empty ToolTipText shows none; a move with a button held (a drag) shows
//     none. One tooltip per thread at a time.
//
// The window, of class kToolTipClass (control_kind.h), is a topmost pop-up owned by the control's
// form: one line of the text in the form's default font, in the system's tooltip colours with a
// one-pixel frame, placed below the pointer and kept on the screen. It never takes the focus and
// lets the pointer through to what lies beneath (WS_EX_TRANSPARENT), so the window under the
// pointer is still the control's. The model screen's picture shows it (desktop::RenderScreen).
#pragma once

#include "platform/win/clock.h"
#include "platform/win/window_types.h"

namespace vl::forms {

class Control;
class Form;

inline constexpr win::Millis kToolTipDelay{500};
inline constexpr win::Millis kToolTipShownFor{5000};
inline constexpr win::Millis kToolTipCheck{100};
// Below the pointer's hot spot, past the pointer's own picture.
inline constexpr int kToolTipBelowPointer = 20;

// The calling thread's tooltip window while one shows; 0 otherwise.
win::HWND ShownToolTip();

namespace detail {
// For the toolkit's mouse handling: the pointer moved over `control` of `form` (null: over the
// form's own surface) with the mouse buttons `buttons` (MouseButtons) held.
void ToolTipPointerMoved(Form& form, const Control* control, int buttons);
// A mouse button went down on a form of the thread.
void ToolTipButtonPressed();
}  // namespace detail

}  // namespace vl::forms
