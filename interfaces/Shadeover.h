// Type library "Shadeover": the screen mask and the mouse underline. One creatable class,
// clsShadeover, with the dual interface _clsShadeover and no events. The toolbar window makes
// the one object of its process and drives it; Booleans are 16-bit, Opacity and Thickness are
// 16-bit integers, and the methods take their arguments by reference.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"

inline constexpr GUID LIBID_Shadeover = MakeGuid("4AC120A6-ED8D-4C32-9B77-DECA8BF447DD");
inline constexpr CLSID CLSID_clsShadeover = MakeGuid("CEA9ED79-D25D-4C93-8870-A128CCD896C7");

struct _clsShadeover : IDispatch {
    // Whether ShowMask has shown a mode (and hideMask not hidden it since); setting it shows
    // and hides nothing.
    virtual HRESULT get_Showing(VARIANT_BOOL* showing) = 0;  // slot 7
    virtual HRESULT put_Showing(VARIANT_BOOL showing) = 0;   // slot 8
    // The mode's windows: the two bands when the mask is the mode, else the underline.
    virtual HRESULT ShowMask() = 0;
    virtual HRESULT hideMask() = 0;
    // The user's Mask switch: shows or hides.
    virtual HRESULT MaskClick(VARIANT_BOOL* ShowMaskIn) = 0;
    // Opacity 0..10 (alpha 25 a step), the colour of all three windows, the underline's
    // thickness in 100 twips, and the mode (True: the mask). Nothing is shown or hidden.
    virtual HRESULT SetMaskProperties(SHORT* Opacity, LONG* Color, SHORT* Thickness,
                                      VARIANT_BOOL* UnderlineMask) = 0;
    virtual HRESULT setOpacity(SHORT* Opacity) = 0;
    virtual HRESULT setColour(LONG* Colour) = 0;
    virtual HRESULT setThickness(SHORT* Thickness) = 0;
    // The mode (True: the mask); shown at once when the user's switch is on.
    virtual HRESULT mskUnderlineStatusChange(VARIANT_BOOL* UnderlineMouse) = 0;  // slot 16
};
VL_DEFINE_IID(_clsShadeover, "5D9B455B-0F0F-401C-A753-7863BF866EB7");

// Late binding: DISPIDs number the members from 1 in interface order, a property's get and let
// sharing one.
template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<_clsShadeover>() {
    using M = vl::com::DispatchMembers<_clsShadeover>;
    static const vl::com::DispatchTable table([] {
        // SetMaskProperties mixes 16-bit integers (Opacity, Thickness) with a Boolean.
        auto properties = M::Method(u"SetMaskProperties", 5, &_clsShadeover::SetMaskProperties);
        properties.params[0] = properties.params[2] = VT_BYREF | VT_I2;
        return std::vector<vl::com::DispatchMember>{
            M::Get(u"Showing", 1, &_clsShadeover::get_Showing),
            M::Put(u"Showing", 1, &_clsShadeover::put_Showing),
            M::Method(u"ShowMask", 2, &_clsShadeover::ShowMask),
            M::Method(u"hideMask", 3, &_clsShadeover::hideMask),
            M::Method(u"MaskClick", 4, &_clsShadeover::MaskClick),
            std::move(properties),
            M::Method(u"setOpacity", 6, &_clsShadeover::setOpacity).Shorts(),
            M::Method(u"setColour", 7, &_clsShadeover::setColour),
            M::Method(u"setThickness", 8, &_clsShadeover::setThickness).Shorts(),
            M::Method(u"mskUnderlineStatusChange", 9, &_clsShadeover::mskUnderlineStatusChange)};
    }());
    return table;
}
