// The pop-up menu library VLMenu, a component of the same family outside this system that draws
// the main program's tray and selection menus. Only its class and interface identities are
// fixed; its members are known by their role and order, so their names, the ProgID and the event
// interface's identity below are this system's own. Members are called by DISPID, numbered from 1
// in interface order; the events are ItemHighlight (1) and Click (2).
#pragma once

#include <string_view>

#include "platform/com/dispatch.h"

inline constexpr CLSID CLSID_clsMenu = MakeGuid("C2A3165E-CED9-4D78-8DAA-452DB83F9595");
inline constexpr std::u16string_view kMenuProgId = u"VLMenu.clsMenu";

struct _clsMenu : IDispatch {};
VL_DEFINE_IID(_clsMenu, "DF21BBFF-A0B4-4A64-8983-C42A9901B269");
struct __clsMenu : IDispatch {};
VL_DEFINE_IID(__clsMenu, "5D3F7B0E-8C41-4E2A-9B6D-1F0A2C3E4B71");

namespace VLMenu {

enum Member : DISPID {
    AppFolder = 1,    // (folder): the program folder
    OptionB = 2,      // (True)
    OptionA = 3,      // (0)
    OwnerWindow = 4,  // (window handle): the menu belongs to that window
    ImageList = 5,    // (image list handle in a Variant): item images by index
    AddItem = 6,      // (caption, "", 0, 0, image or -1, 0, enabled, ""): items number 1, 2, ...
    ItemCaption = 7,  // (item) -> caption
    Clear = 8,        // removes every item
    ShowTray = 9,     // (x, y, 0, 0, 0, 0, True) -> chosen item, 0 or less for none
    ShowAt = 10,      // (x, y, 0, 0, 0, 0, True, 1, 0) -> chosen item
};

enum Event : DISPID {
    ItemHighlight = 1,  // (ItemNumber, bEnabled, bSeparator): the pointer is over an item
    Click = 2,          // (ItemNumber)
};

}  // namespace VLMenu
