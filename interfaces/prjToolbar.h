// Type library prjToolbar: the floating toolbar. One creatable class, clsToolbar, with the dual
// interface _clsToolbar and the event interface __clsToolbar (dispatch only). Every argument,
// of the operations and of the events, is passed by reference; Booleans are 16-bit, Opacity and
// Thickness 16-bit integers, colours and positions (twips of the screen) 32-bit.
#pragma once

#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_prjToolbar = MakeGuid("81E24537-1F46-48EA-B43F-190496F13827");
inline constexpr CLSID CLSID_clsToolbar = MakeGuid("5046E033-4EEF-45CD-90D6-E6733003002E");
// An earlier identity of _clsToolbar, answered with the same members.
inline constexpr IID IID__clsToolbar_Earlier1 = MakeGuid("3B4A419E-6EF9-42AD-812D-744427534319");

struct _clsToolbar : IDispatch {
    // Slots 7 to 15 hold no member of the type library; they keep the operations below in
    // their slots 16 to 35 for callers through the vtable, and answer E_NOTIMPL.
    virtual HRESULT Unnamed07() = 0;
    virtual HRESULT Unnamed08() = 0;
    virtual HRESULT Unnamed09() = 0;
    virtual HRESULT Unnamed10() = 0;
    virtual HRESULT Unnamed11() = 0;
    virtual HRESULT Unnamed12() = 0;
    virtual HRESULT Unnamed13() = 0;
    virtual HRESULT Unnamed14() = 0;
    virtual HRESULT Unnamed15() = 0;

    // Whether a window built later has a Dictionary button.
    virtual HRESULT SetShowDict(VARIANT_BOOL* show) = 0;  // slot 16
    // Shows a hidden window (and the mask when the Mask button is down).
    virtual HRESULT showBar() = 0;
    virtual HRESULT HideBar() = 0;
    virtual HRESULT SetMaskProperties(SHORT* Opacity, LONG* Color, SHORT* Thickness,
                                      VARIANT_BOOL* UnderlineMask) = 0;
    virtual HRESULT mskOpacityChange(SHORT* Opacity) = 0;
    virtual HRESULT mskColourChange(LONG* Colour) = 0;
    virtual HRESULT mskUnderlineThicknessChange(SHORT* Thick) = 0;
    virtual HRESULT mskUnderlineStatusChange(VARIANT_BOOL* Mask) = 0;
    // The Hover button down or up; a change raises HoverOn.
    virtual HRESULT SetHover(VARIANT_BOOL* State) = 0;
    virtual HRESULT EnableHoverButton() = 0;
    virtual HRESULT DisableHoverButton() = 0;
    // HoverB "PlayButton" or "MP3Button": PlayB "On" or "Off" enables or disables that button;
    // otherwise the eight tooltips in button order.
    virtual HRESULT SetTooltipStrings(BSTR* HoverB, BSTR* PlayB, BSTR* TranslateB,
                                      BSTR* DictionaryB, BSTR* MaskB, BSTR* MP3B, BSTR* optionsB,
                                      BSTR* CloseB) = 0;
    // "4.gif" (stop) or "3.gif" (play) of the program folder on the Play button.
    virtual HRESULT SetPlayButtonGraphic(VARIANT_BOOL* StopBtn) = 0;
    virtual HRESULT GetX(LONG* result) = 0;
    virtual HRESULT GetY(LONG* result) = 0;
    virtual HRESULT SetPosition(LONG* X, LONG* Y) = 0;
    virtual HRESULT SetShowTrans(VARIANT_BOOL* show) = 0;
    virtual HRESULT SetShow(VARIANT_BOOL* showIn) = 0;
    virtual HRESULT HideMask() = 0;
    virtual HRESULT EnablePlaySelectionButtons(VARIANT_BOOL* Enabled) = 0;  // slot 35
};
VL_DEFINE_IID(_clsToolbar, "6B68623E-22CA-4E38-8375-376A7BF5FB05");

// The events (dispatch only), DISPID = position. Hide has two causes, told apart only by
// [ScreenRead] Text of RivedoRodaVudu.ini: empty, the user hid the bar; else a tooltip to speak.
struct __clsToolbar : IDispatch {};
VL_DEFINE_IID(__clsToolbar, "5B414055-960D-4B44-AA13-54C7BFE7D7DB");
inline constexpr DISPID DISPID_clsToolbar_ShowSettings = 1;
inline constexpr DISPID DISPID_clsToolbar_Translate = 2;
inline constexpr DISPID DISPID_clsToolbar_DictionaryLookup = 3;
inline constexpr DISPID DISPID_clsToolbar_HoverOff = 4;  // never raised
inline constexpr DISPID DISPID_clsToolbar_HoverOn = 5;   // State: VT_BYREF | VT_BOOL
inline constexpr DISPID DISPID_clsToolbar_MP3 = 6;
inline constexpr DISPID DISPID_clsToolbar_Play = 7;
inline constexpr DISPID DISPID_clsToolbar_Hide = 8;
inline constexpr DISPID DISPID_clsToolbar_ClosingPosition = 9;  // never raised

// Late binding: DISPIDs number the members from 1 in interface order.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsToolbar>() {
    using M = vl::com::DispatchMembers<_clsToolbar>;
    static const vl::com::DispatchTable table([] {
        // SetMaskProperties mixes 16-bit integers (Opacity, Thickness) with a Boolean.
        auto properties = M::Method(u"SetMaskProperties", 4, &_clsToolbar::SetMaskProperties);
        properties.params[0] = properties.params[2] = VT_BYREF | VT_I2;
        return std::vector<vl::com::DispatchMember>{
            M::Method(u"SetShowDict", 1, &_clsToolbar::SetShowDict),
            M::Method(u"showBar", 2, &_clsToolbar::showBar),
            M::Method(u"HideBar", 3, &_clsToolbar::HideBar),
            std::move(properties),
            M::Method(u"mskOpacityChange", 5, &_clsToolbar::mskOpacityChange).Shorts(),
            M::Method(u"mskColourChange", 6, &_clsToolbar::mskColourChange),
            M::Method(u"mskUnderlineThicknessChange", 7, &_clsToolbar::mskUnderlineThicknessChange)
                .Shorts(),
            M::Method(u"mskUnderlineStatusChange", 8, &_clsToolbar::mskUnderlineStatusChange),
            M::Method(u"SetHover", 9, &_clsToolbar::SetHover),
            M::Method(u"EnableHoverButton", 10, &_clsToolbar::EnableHoverButton),
            M::Method(u"DisableHoverButton", 11, &_clsToolbar::DisableHoverButton),
            M::Method(u"SetTooltipStrings", 12, &_clsToolbar::SetTooltipStrings),
            M::Method(u"SetPlayButtonGraphic", 13, &_clsToolbar::SetPlayButtonGraphic),
            M::Function(u"GetX", 14, &_clsToolbar::GetX),
            M::Function(u"GetY", 15, &_clsToolbar::GetY),
            M::Method(u"SetPosition", 16, &_clsToolbar::SetPosition),
            M::Method(u"SetShowTrans", 17, &_clsToolbar::SetShowTrans),
            M::Method(u"SetShow", 18, &_clsToolbar::SetShow),
            M::Method(u"HideMask", 19, &_clsToolbar::HideMask),
            M::Method(u"EnablePlaySelectionButtons", 20, &_clsToolbar::EnablePlaySelectionButtons)};
    }());
    return table;
}
