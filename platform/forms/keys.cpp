/*
 * Translates between keyboard and mouse messages, the masks forms use, and characters on a US
 * layout. CharOfKey holds the layout, and KeyStrokeOf turns it round by trying keys against it, so
 * a character added to the first is found by the second as long as its key lies in the range
 * searched.
 */
#include "platform/forms/keys.h"

#include "platform/desktop/keyboard.h"
#include "platform/forms/control.h"

namespace vl::forms {

int ShiftNow() {
    int shift = 0;
    // GetKeyState gives a negative value while the key is down; its low bit, the toggle state,
    // does not count here.
    if (desktop::GetKeyState(desktop::VK_SHIFT) < 0) shift |= kShiftMask;
    if (desktop::GetKeyState(desktop::VK_CONTROL) < 0) shift |= kCtrlMask;
    if (desktop::GetKeyState(desktop::VK_MENU) < 0) shift |= kAltMask;
    return shift;
}

MouseEvent MouseEventOf(win::UINT message) {
    switch (message) {
        case win::WM_MOUSEMOVE:
            return {MouseAction::Move, 0};
        case kMsgLButtonDown:
            return {MouseAction::Down, kLeftButton};
        case kMsgLButtonDblClk:
            return {MouseAction::DoubleClick, kLeftButton};
        case kMsgLButtonUp:
            return {MouseAction::Up, kLeftButton};
        // A double click is told apart for the left button alone; the second press of the right or
        // middle button counts as another Down.
        case kMsgRButtonDown:
        case kMsgRButtonDblClk:
            return {MouseAction::Down, kRightButton};
        case kMsgRButtonUp:
            return {MouseAction::Up, kRightButton};
        case kMsgMButtonDown:
        case kMsgMButtonDblClk:
            return {MouseAction::Down, kMiddleButton};
        case kMsgMButtonUp:
            return {MouseAction::Up, kMiddleButton};
        default:
            return {MouseAction::None, 0};
    }
}

int ButtonsOf(win::WPARAM wParam) {
    int buttons = 0;
    // The bits are the platform's MK_LBUTTON, MK_RBUTTON and MK_MBUTTON; the Shift and Ctrl bits
    // that wParam also carries are left out.
    if (wParam & 0x0001) buttons |= kLeftButton;
    if (wParam & 0x0002) buttons |= kRightButton;
    if (wParam & 0x0010) buttons |= kMiddleButton;
    return buttons;
}

int CharOfKey(int keyCode, int shift) {
    const bool shifted = (shift & kShiftMask) != 0;
    if (shift & kAltMask) return 0;
    if (keyCode >= 'A' && keyCode <= 'Z') {
        // Ctrl+C gives 'C' - 'A' + 1 = 3, whether or not Shift is held too.
        if (shift & kCtrlMask) return keyCode - 'A' + 1;
        return shifted ? keyCode : keyCode - 'A' + 'a';
    }
    // Past the letters, Ctrl makes each key type nothing, Enter, Space and Backspace included.
    if (shift & kCtrlMask) return 0;
    if (keyCode >= '0' && keyCode <= '9') {
        static constexpr char kShiftedDigits[] = ")!@#$%^&*(";
        return shifted ? kShiftedDigits[keyCode - '0'] : keyCode;
    }
    struct Punctuation {
        int key;
        char plain;
        char withShift;
    };
    static constexpr Punctuation kPunctuation[] = {
        {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
        {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
        {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
    };
    for (const Punctuation& p : kPunctuation)
        if (p.key == keyCode) return shifted ? p.withShift : p.plain;
    switch (keyCode) {
        case vbKeySpace:
        case vbKeyReturn:
        case vbKeyBack:
        case vbKeyEscape:
            return keyCode;
        default:
            return 0;
    }
}

std::optional<KeyStroke> KeyStrokeOf(char16_t ch) {
    if (ch >= u'a' && ch <= u'z') return KeyStroke{ch - u'a' + 'A', false};
    if (ch >= u'A' && ch <= u'Z') return KeyStroke{ch, true};
    // Each key is tried plain before shifted, so Space and Enter, which type the same either way,
    // come back without Shift. '!' is found at key '1' with Shift. The range ends at 0xDE, the
    // last key of the punctuation table.
    for (int key = vbKeyBack; key <= 0xDE; ++key) {
        if (CharOfKey(key, 0) == ch) return KeyStroke{key, false};
        if (CharOfKey(key, kShiftMask) == ch) return KeyStroke{key, true};
    }
    return std::nullopt;
}

}  // namespace vl::forms
