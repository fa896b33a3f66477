// IAccessible: the accessibility interface through which the system reads other programs'
// controls (role, state, name, value, location, children), with its constants.
//
// Children are addressed by a VARIANT child id: CHILDID_SELF (VT_I4 0) for the object itself,
// 1..accChildCount for its children. A child that has children of its own is a full object
// (get_accChild answers it); the others are simple elements that only the parent answers for
// (get_accChild answers S_FALSE and null).
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

// Compiled callers find a method by its position in the vtable, so the order of these declarations
// after IDispatch's own methods is part of the binary contract. Inserting, removing or moving one
// would send existing callers into the wrong function. The out pointers come last except in
// get_accHelpTopic and accLocation.
struct IAccessible : IDispatch {
    virtual HRESULT get_accParent(IDispatch** parent) = 0;
    virtual HRESULT get_accChildCount(LONG* count) = 0;
    // S_FALSE is a success code, so a caller that tests only FAILED would go on with a null
    // pointer. The returned object has to be tested as well.
    virtual HRESULT get_accChild(VARIANT child, IDispatch** object) = 0;
    virtual HRESULT get_accName(VARIANT child, BSTR* name) = 0;
    virtual HRESULT get_accValue(VARIANT child, BSTR* value) = 0;
    virtual HRESULT get_accDescription(VARIANT child, BSTR* description) = 0;
    virtual HRESULT get_accRole(VARIANT child, VARIANT* role) = 0;
    virtual HRESULT get_accState(VARIANT child, VARIANT* state) = 0;
    virtual HRESULT get_accHelp(VARIANT child, BSTR* help) = 0;
    virtual HRESULT get_accHelpTopic(BSTR* helpFile, VARIANT child, LONG* topic) = 0;
    virtual HRESULT get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) = 0;
    // Takes no child id because the question is put to the object as a whole; the VARIANT that
    // comes back says which child it is.
    virtual HRESULT get_accFocus(VARIANT* child) = 0;
    virtual HRESULT get_accSelection(VARIANT* children) = 0;
    virtual HRESULT get_accDefaultAction(VARIANT child, BSTR* action) = 0;
    virtual HRESULT accSelect(LONG flags, VARIANT child) = 0;
    // Answers a corner and a size in screen coordinates, not two corners: a rectangle from 10 to
    // 110 across gives left 10 and width 100.
    virtual HRESULT accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                VARIANT child) = 0;
    virtual HRESULT accNavigate(LONG direction, VARIANT start, VARIANT* endUpAt) = 0;
    // The type of the VARIANT carries the answer: VT_EMPTY for a point off the object, VT_I4 for
    // the object itself or a simple element, VT_DISPATCH for a child that is a full object.
    virtual HRESULT accHitTest(LONG x, LONG y, VARIANT* child) = 0;
    virtual HRESULT accDoDefaultAction(VARIANT child) = 0;
    virtual HRESULT put_accName(VARIANT child, BSTR name) = 0;
    virtual HRESULT put_accValue(VARIANT child, BSTR value) = 0;
};
// QueryInterface compares this value, so it has to be the platform's own id for the interface;
// with another one, programs built against the system's headers would not get the interface.
VL_DEFINE_IID(IAccessible, "618736E0-3C3D-11CF-810C-00AA00389B71");

// The members late binding reaches, with the platform's DISPIDs.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IAccessible>() {
    using M = vl::com::DispatchMembers<IAccessible>;
    // A function-local static is built on the first call, under the language's guard against
    // concurrent initialisation, and then shared by reference. accName and accValue each appear
    // twice under one DISPID, once as Get and once as Put, so the id alone does not tell reading
    // from writing. Function marks the methods whose last parameter is the result; accLocation has
    // its four out pointers before the child id and is listed as a Method.
    static const vl::com::DispatchTable table{
        M::Get(u"accParent", -5000, &IAccessible::get_accParent),
        M::Get(u"accChildCount", -5001, &IAccessible::get_accChildCount),
        M::Get(u"accChild", -5002, &IAccessible::get_accChild),
        M::Get(u"accName", -5003, &IAccessible::get_accName),
        M::Get(u"accValue", -5004, &IAccessible::get_accValue),
        M::Get(u"accDescription", -5005, &IAccessible::get_accDescription),
        M::Get(u"accRole", -5006, &IAccessible::get_accRole),
        M::Get(u"accState", -5007, &IAccessible::get_accState),
        M::Get(u"accHelp", -5008, &IAccessible::get_accHelp),
        M::Get(u"accKeyboardShortcut", -5010, &IAccessible::get_accKeyboardShortcut),
        M::Get(u"accFocus", -5011, &IAccessible::get_accFocus),
        M::Get(u"accSelection", -5012, &IAccessible::get_accSelection),
        M::Get(u"accDefaultAction", -5013, &IAccessible::get_accDefaultAction),
        M::Method(u"accSelect", -5014, &IAccessible::accSelect),
        M::Method(u"accLocation", -5015, &IAccessible::accLocation),
        M::Function(u"accNavigate", -5016, &IAccessible::accNavigate),
        M::Function(u"accHitTest", -5017, &IAccessible::accHitTest),
        M::Method(u"accDoDefaultAction", -5018, &IAccessible::accDoDefaultAction),
        M::Put(u"accName", -5003, &IAccessible::put_accName),
        M::Put(u"accValue", -5004, &IAccessible::put_accValue),
    };
    return table;
}

namespace vl::oleacc {

// Object ids (of a window, and of WinEvents).
constexpr LONG OBJID_WINDOW = 0;
// The ids of a window's standard parts are zero or negative.
constexpr LONG OBJID_SYSMENU = -1;
constexpr LONG OBJID_TITLEBAR = -2;
constexpr LONG OBJID_MENU = -3;
// The id a registration gets unless it names another. AccessibleObjectFromWindow also answers it,
// like OBJID_WINDOW, for a window with nothing registered.
constexpr LONG OBJID_CLIENT = -4;
// Has the same value as OBJID_WINDOW but belongs to another numbering: an object id chooses an
// object of a window, a child id then chooses within that object.
constexpr LONG CHILDID_SELF = 0;

// Roles (get_accRole as VT_I4).
enum : LONG {
    // The numbers run from 1 to 64 without a gap, and GetRoleText uses number minus 1 as an index
    // into its table. ROLE_SYSTEM_PUSHBUTTON, 43, reads entry 42, "push button". A value added or
    // moved here needs the same change there.
    ROLE_SYSTEM_TITLEBAR = 1,
    ROLE_SYSTEM_MENUBAR = 2,
    ROLE_SYSTEM_SCROLLBAR = 3,
    ROLE_SYSTEM_GRIP = 4,
    ROLE_SYSTEM_SOUND = 5,
    ROLE_SYSTEM_CURSOR = 6,
    ROLE_SYSTEM_CARET = 7,
    ROLE_SYSTEM_ALERT = 8,
    ROLE_SYSTEM_WINDOW = 9,
    // The default role of an AccessibleSpec, and the role a window without a registered object
    // answers.
    ROLE_SYSTEM_CLIENT = 10,
    ROLE_SYSTEM_MENUPOPUP = 11,
    ROLE_SYSTEM_MENUITEM = 12,
    ROLE_SYSTEM_TOOLTIP = 13,
    ROLE_SYSTEM_APPLICATION = 14,
    ROLE_SYSTEM_DOCUMENT = 15,
    ROLE_SYSTEM_PANE = 16,
    ROLE_SYSTEM_CHART = 17,
    ROLE_SYSTEM_DIALOG = 18,
    ROLE_SYSTEM_BORDER = 19,
    ROLE_SYSTEM_GROUPING = 20,
    ROLE_SYSTEM_SEPARATOR = 21,
    ROLE_SYSTEM_TOOLBAR = 22,
    ROLE_SYSTEM_STATUSBAR = 23,
    ROLE_SYSTEM_TABLE = 24,
    ROLE_SYSTEM_COLUMNHEADER = 25,
    ROLE_SYSTEM_ROWHEADER = 26,
    ROLE_SYSTEM_COLUMN = 27,
    ROLE_SYSTEM_ROW = 28,
    ROLE_SYSTEM_CELL = 29,
    ROLE_SYSTEM_LINK = 30,
    ROLE_SYSTEM_HELPBALLOON = 31,
    ROLE_SYSTEM_CHARACTER = 32,
    ROLE_SYSTEM_LIST = 33,
    ROLE_SYSTEM_LISTITEM = 34,
    ROLE_SYSTEM_OUTLINE = 35,
    ROLE_SYSTEM_OUTLINEITEM = 36,
    ROLE_SYSTEM_PAGETAB = 37,
    ROLE_SYSTEM_PROPERTYPAGE = 38,
    ROLE_SYSTEM_INDICATOR = 39,
    ROLE_SYSTEM_GRAPHIC = 40,
    // GetRoleText calls this one "text" and the next one "editable text", so the shorter wording
    // does not mean ROLE_SYSTEM_TEXT.
    ROLE_SYSTEM_STATICTEXT = 41,
    ROLE_SYSTEM_TEXT = 42,
    ROLE_SYSTEM_PUSHBUTTON = 43,
    ROLE_SYSTEM_CHECKBUTTON = 44,
    ROLE_SYSTEM_RADIOBUTTON = 45,
    ROLE_SYSTEM_COMBOBOX = 46,
    ROLE_SYSTEM_DROPLIST = 47,
    ROLE_SYSTEM_PROGRESSBAR = 48,
    ROLE_SYSTEM_DIAL = 49,
    ROLE_SYSTEM_HOTKEYFIELD = 50,
    ROLE_SYSTEM_SLIDER = 51,
    ROLE_SYSTEM_SPINBUTTON = 52,
    ROLE_SYSTEM_DIAGRAM = 53,
    ROLE_SYSTEM_ANIMATION = 54,
    ROLE_SYSTEM_EQUATION = 55,
    ROLE_SYSTEM_BUTTONDROPDOWN = 56,
    ROLE_SYSTEM_BUTTONMENU = 57,
    ROLE_SYSTEM_BUTTONDROPDOWNGRID = 58,
    ROLE_SYSTEM_WHITESPACE = 59,
    ROLE_SYSTEM_PAGETABLIST = 60,
    ROLE_SYSTEM_CLOCK = 61,
    ROLE_SYSTEM_SPLITBUTTON = 62,
    ROLE_SYSTEM_IPADDRESS = 63,
    ROLE_SYSTEM_OUTLINEBUTTON = 64,
};

// State bits (get_accState as VT_I4); 0 is the normal state.
enum : ULONG {
    // Has no bit of its own, so it cannot be tested with &; compare the whole state with 0, as
    // GetStateText does.
    STATE_SYSTEM_NORMAL = 0,
    // From here on each value is one bit, from bit 0 to bit 30 without a gap, and the bit number
    // is the index into GetStateText's table. STATE_SYSTEM_FOCUSABLE, 0x00100000, is bit 20 and
    // reads entry 20, "focusable".
    STATE_SYSTEM_UNAVAILABLE = 0x00000001,
    STATE_SYSTEM_SELECTED = 0x00000002,
    STATE_SYSTEM_FOCUSED = 0x00000004,
    STATE_SYSTEM_PRESSED = 0x00000008,
    STATE_SYSTEM_CHECKED = 0x00000010,
    STATE_SYSTEM_MIXED = 0x00000020,
    STATE_SYSTEM_READONLY = 0x00000040,
    STATE_SYSTEM_HOTTRACKED = 0x00000080,
    STATE_SYSTEM_DEFAULT = 0x00000100,
    STATE_SYSTEM_EXPANDED = 0x00000200,
    STATE_SYSTEM_COLLAPSED = 0x00000400,
    STATE_SYSTEM_BUSY = 0x00000800,
    STATE_SYSTEM_FLOATING = 0x00001000,
    STATE_SYSTEM_MARQUEED = 0x00002000,
    STATE_SYSTEM_ANIMATED = 0x00004000,
    // Only reported, not acted on: the look-ups at a point compare rectangles, so a registered
    // object or child with this bit is still found there.
    STATE_SYSTEM_INVISIBLE = 0x00008000,
    STATE_SYSTEM_OFFSCREEN = 0x00010000,
    STATE_SYSTEM_SIZEABLE = 0x00020000,
    STATE_SYSTEM_MOVEABLE = 0x00040000,
    STATE_SYSTEM_SELFVOICING = 0x00080000,
    STATE_SYSTEM_FOCUSABLE = 0x00100000,
    STATE_SYSTEM_SELECTABLE = 0x00200000,
    STATE_SYSTEM_LINKED = 0x00400000,
    STATE_SYSTEM_TRAVERSED = 0x00800000,
    STATE_SYSTEM_MULTISELECTABLE = 0x01000000,
    STATE_SYSTEM_EXTSELECTABLE = 0x02000000,
    STATE_SYSTEM_ALERT_LOW = 0x04000000,
    STATE_SYSTEM_ALERT_MEDIUM = 0x08000000,
    STATE_SYSTEM_ALERT_HIGH = 0x10000000,
    STATE_SYSTEM_PROTECTED = 0x20000000,
    // The highest named bit. Bit 31 is unused, so a state made of these values stays positive when
    // get_accState turns it into a LONG.
    STATE_SYSTEM_HASPOPUP = 0x40000000,
};

}  // namespace vl::oleacc
