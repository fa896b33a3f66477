// Type library LINKSCOUTLib 1.0 (Linkscout): the URL finder control. A control that a form hosts
// by ProgID and calls by DISPID (members numbered by their place in the control's dispatch map,
// properties first): the address a browser's document window shows, its frames' addresses, and
// the browser address behind a PDF view.
#pragma once

#include "platform/com/dispatch.h"

inline constexpr GUID LIBID_LINKSCOUTLib = MakeGuid("F8D45068-E71E-4C6E-815F-BD89EF3CD683");
inline constexpr CLSID CLSID_Linkscout = MakeGuid("F14FABD8-3F52-4198-95A5-5DE65D990FFC");

// The control's dispatch interface (dispatch-only).
struct _DLinkscout : IDispatch {};
VL_DEFINE_IID(_DLinkscout, "F5810A4F-35C0-4AF0-9C8B-DCA4EF01AC4C");

enum LinkscoutDispId : DISPID {
    DISPID_Linkscout_error = 1,        // property, BOOL: FALSE after every getUrl
    DISPID_Linkscout_adthreshold = 2,  // property, 32-bit: kept, changes nothing
    DISPID_Linkscout_getUrl = 3,       // (hwnd) -> string
    DISPID_Linkscout_getNSurl = 4,     // (hwnd) -> "" always
    DISPID_Linkscout_getNumUrls = 5,   // -> 32-bit: the frame addresses the last getUrl found
    DISPID_Linkscout_getUrlN = 6,      // (n from 0) -> string; "" out of range
};

// The event interface, without members.
struct _DLinkscoutEvents : IDispatch {};
VL_DEFINE_IID(_DLinkscoutEvents, "F1D59D75-E88D-43AF-8B2D-B652F2960094");
