// Keys as forms see them: the key codes the language names, the window messages the model
// desktop's mouse and keyboard post, the modifier state, and the character a key types (forms
// translate keys into KeyPress themselves, as the language's message loop does).
#pragma once

#include <optional>

#include "platform/win/message_types.h"

namespace vl::forms {

enum KeyCode : int {
    vbKeyBack = 0x08,
    vbKeyTab = 0x09,
    vbKeyReturn = 0x0D,
    vbKeyShift = 0x10,
    vbKeyControl = 0x11,
    vbKeyMenu = 0x12,
    vbKeyEscape = 0x1B,
    vbKeySpace = 0x20,
    vbKeyPageUp = 0x21,
    vbKeyPageDown = 0x22,
    vbKeyEnd = 0x23,
    vbKeyHome = 0x24,
    vbKeyLeft = 0x25,
    vbKeyUp = 0x26,
    vbKeyRight = 0x27,
    vbKeyDown = 0x28,
    vbKeyDelete = 0x2E,
    vbKeyF4 = 0x73,
};

// Window messages of the mouse and keyboard.
constexpr win::UINT kMsgKeyDown = 0x0100;
constexpr win::UINT kMsgKeyUp = 0x0101;
constexpr win::UINT kMsgSysKeyDown = 0x0104;
constexpr win::UINT kMsgSysKeyUp = 0x0105;
constexpr win::UINT kMsgLButtonDown = 0x0201;
constexpr win::UINT kMsgLButtonUp = 0x0202;
constexpr win::UINT kMsgLButtonDblClk = 0x0203;
constexpr win::UINT kMsgRButtonDown = 0x0204;
constexpr win::UINT kMsgRButtonUp = 0x0205;
constexpr win::UINT kMsgRButtonDblClk = 0x0206;
constexpr win::UINT kMsgMButtonDown = 0x0207;
constexpr win::UINT kMsgMButtonUp = 0x0208;
constexpr win::UINT kMsgMButtonDblClk = 0x0209;

// What a mouse message is: the pointer moved, a button went down (a double click's second press
// included), or a button went up; the button as MouseButtons numbers it (control.h).
enum class MouseAction { None, Move, Down, DoubleClick, Up };
struct MouseEvent {
    MouseAction action;
    int button;
};
MouseEvent MouseEventOf(win::UINT message);
// The buttons held, from a mouse message's wParam, as MouseButtons bits.
int ButtonsOf(win::WPARAM wParam);

// Shift, Ctrl and Alt held now on the desktop's keyboard, as the Shift argument of events
// (ShiftState in control.h).
int ShiftNow();

// The character a key types with these modifiers on a US keyboard layout (Ctrl with a letter
// gives its control character; Alt gives none), 0 when it types none.
int CharOfKey(int keyCode, int shift);

// The key that types a character on that layout, and whether Shift is held with it; nullopt when
// no key types it (a letter beyond the layout's, say).
struct KeyStroke {
    int keyCode;
    bool shift;
};
std::optional<KeyStroke> KeyStrokeOf(char16_t ch);

}  // namespace vl::forms
