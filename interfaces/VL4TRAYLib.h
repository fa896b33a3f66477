// Type library VL4TRAYLib 1.0 (vl4tray): the notification-area icon control. A control that a
// form hosts by ProgID and drives by DISPID: the members are numbered by their place in the
// control's dispatch map (properties first), and strings travel through the ANSI code page.
#pragma once

#include "platform/com/dispatch.h"

inline constexpr GUID LIBID_VL4TRAYLib = MakeGuid("D523CAD3-CFE1-4196-9F02-7D4897E7001E");
inline constexpr CLSID CLSID_Vl4tray = MakeGuid("411A4A70-C339-4B64-90EA-812D65BB500A");

// The control's dispatch interface (dispatch-only).
struct _DVl4tray : IDispatch {};
VL_DEFINE_IID(_DVl4tray, "BB4D75F1-2AD4-454A-84D0-09CCED9707EF");

enum Vl4trayDispId : DISPID {
    DISPID_Vl4tray_icon = 1,          // property, string: the icon file's path
    DISPID_Vl4tray_hide = 2,          // removes the icon when shown
    DISPID_Vl4tray_show = 3,          // -> BOOL: puts the icon into the notification area
    DISPID_Vl4tray_update = 4,        // -> BOOL: does nothing, TRUE
    DISPID_Vl4tray_setText = 5,       // (tooltip): at most 63 characters kept
    DISPID_Vl4tray_balloon = 6,       // (text, caption, seconds as 16-bit) -> BOOL
    DISPID_Vl4tray_restoreFocus = 7,  // gives the notification area its focus back
};

// The events (dispatch-only), by DISPID; x and y are the pointer's screen position in pixels.
struct _DVl4trayEvents : IDispatch {};
VL_DEFINE_IID(_DVl4trayEvents, "87424B71-81B7-4C10-BAF3-0E87C337B4C4");

enum Vl4trayEventId : DISPID {
    DISPID_Vl4tray_leftclick = 1,      // (x, y)
    DISPID_Vl4tray_leftdbclick = 2,    // (x, y)
    DISPID_Vl4tray_rightclick = 3,     // (x, y)
    DISPID_Vl4tray_rightdblclick = 4,  // (x, y)
    DISPID_Vl4tray_balloonClick = 5,   // the balloon clicked, or the icon chosen by keyboard
    DISPID_Vl4tray_balloonHide = 6,    // the balloon closed or timed out
};
