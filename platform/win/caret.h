// The caret: the mark where typing goes, one per thread, owned by one window of that thread.
//
//   - CreateCaret gives the window the thread's caret (taking it from any other window); it
//     starts hidden once. ShowCaret and HideCaret count: each HideCaret needs a ShowCaret before
//     the caret shows again, and a ShowCaret on a shown caret changes nothing.
//   - HideCaret and ShowCaret act only for the owner (0: whichever window owns it) and answer
//     false otherwise; DestroyCaret takes the caret away (false when the thread has none).
//   - A text box makes its caret when it gets the focus and destroys it when it loses it, so a
//     box's HideCaret holds until the focus leaves and comes back.
// The model draws no caret: what a test reads is whether a window's caret is shown.
#pragma once

#include "platform/win/message_types.h"

namespace vl::win {

bool CreateCaret(HWND hwnd, int width, int height);
bool DestroyCaret();
bool ShowCaret(HWND hwnd);
bool HideCaret(HWND hwnd);
// True when `hwnd` owns the calling thread's caret and it is shown.
bool CaretShownIn(HWND hwnd);

}  // namespace vl::win
