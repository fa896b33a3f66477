/*
 * Keeps an owner window and a hide count for each thread, so no lock is needed; the caret shows
 * only at count 0.
 */
#include "platform/win/caret.h"

namespace vl::win {
namespace {

struct Caret {
    HWND owner = 0;
    int hidden = 0;  // HideCaret calls not yet matched by ShowCaret
};
thread_local Caret tCaret;

bool Owns(HWND hwnd) {
    // With no caret, even 0 is refused.
    return tCaret.owner != 0 && (hwnd == 0 || hwnd == tCaret.owner);
}

}  // namespace

bool CreateCaret(HWND hwnd, int /*width*/, int /*height*/) {
    if (hwnd == 0) return false;
    // Replaces any earlier owner and its count: a HideCaret now makes 2, needing two ShowCaret
    // calls.
    tCaret = {hwnd, 1};
    return true;
}

bool DestroyCaret() {
    if (tCaret.owner == 0) return false;
    tCaret = {};
    return true;
}

bool ShowCaret(HWND hwnd) {
    if (!Owns(hwnd)) return false;
    if (tCaret.hidden > 0) --tCaret.hidden;
    return true;
}

bool HideCaret(HWND hwnd) {
    if (!Owns(hwnd)) return false;
    ++tCaret.hidden;
    return true;
}

bool CaretShownIn(HWND hwnd) {
    return hwnd != 0 && tCaret.owner == hwnd && tCaret.hidden == 0;
}

}  // namespace vl::win
