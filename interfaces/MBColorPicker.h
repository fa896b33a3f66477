// The colour picker control MBColorPicker.ColorPicker: a face that shows the current colour and
// drops down a palette to pick from. Forms host it by ProgID and drive it by DISPID. Only the
// ProgID, the default property, the design properties' names and the events' identifiers and
// argument shapes are fixed; the class and interface identities, the other DISPIDs and what
// events 4 to 6 stand for are this system's own.
//
// Event 3 reports a colour the user picked (a palette click, or an arrow key moving to the next
// palette colour); a colour set from code raises nothing.
#pragma once

#include <array>
#include <string_view>

#include "platform/com/dispatch.h"

inline constexpr CLSID CLSID_ColorPicker = MakeGuid("CA4FDDD8-736E-497A-8600-52ADA28E305A");
inline constexpr std::u16string_view kColorPickerProgId = u"MBColorPicker.ColorPicker";

struct _DColorPicker : IDispatch {};
VL_DEFINE_IID(_DColorPicker, "E164BD52-3495-493E-9033-A8D641D988D1");
struct _DColorPickerEvents : IDispatch {};
VL_DEFINE_IID(_DColorPickerEvents, "0DE93B4E-A4B7-440A-B7FD-3948EF808A59");

namespace MBColorPicker {

// The palette the control starts with: colours 1 to 15 (32-bit colour numbers, red in the low
// byte).
inline constexpr std::array<LONG, 15> kPalette{0,       128,     32768,    32896,    8388608,
                                               8388736, 8421376, 12632256, 8421504,  255,
                                               65280,   65535,   16711680, 16711935, 16776960};

enum Member : DISPID {
    Color = DISPID_VALUE,  // property, default: the current colour
    Enabled = -514,        // property, Boolean: the user can pick
    Columns = 1,           // property: palette cells per row (1 to 16)
    ShowCustomButton = 2,  // property, Boolean: kept; this picker has no custom-colour button
    Style = 3,             // property: kept
    NumColors = 4,         // property: palette cells (1 to 16); a cell past colour 15 is empty
    Color1 = 11,           // properties color1 to color15: DISPIDs 11 to 25
    // Hosting: the control draws into this window and takes its input (the host's own window
    // for the control); 0 lets it go.
    AttachWindow = 100,
};

enum Event : DISPID {
    ColourPicked = 3,  // (colour as 32-bit): the user picked it
    KeyUp = 4,         // (key code as 16-bit, by reference)
    KeyDown = 5,       // (key code as 16-bit by reference, shift state, palette open): a key
                       // code the host sets to 0 is not acted on by the picker
    DroppedDown = 6,   // the palette opened
};

}  // namespace MBColorPicker
