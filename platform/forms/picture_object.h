// Pictures as COM objects: what a form hands to a component's property that takes a picture by
// reference (`Set obj.Logo = Me.Icon`). The object answers the picture interface of the platform's
// type library by late binding (Handle, Width and Height in HIMETRIC) and gives its picture back
// to code in this process.
#pragma once

#include "platform/com/com_ptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/dispatch_table.h"
#include "platform/forms/picture.h"

// The picture interface as late binding sees it: Handle (not 0 when there is a picture), Width
// and Height (HIMETRIC: hundredths of a millimetre). `picture()` hands the picture to code of
// this process, which made the object.
struct IPictureDisp : IDispatch {
    virtual HRESULT get_Handle(LONG* handle) = 0;
    virtual HRESULT get_Width(LONG* himetric) = 0;
    virtual HRESULT get_Height(LONG* himetric) = 0;
    virtual const vl::forms::Picture& picture() const = 0;
};
VL_DEFINE_IID(IPictureDisp, "7BF80981-BF32-101A-8BBB-00AA00300CAB");

template <>
inline const vl::com::DispatchTable& vl::com::DispatchTableOf<IPictureDisp>() {
    using M = vl::com::DispatchMembers<IPictureDisp>;
    static const vl::com::DispatchTable table{M::Get(u"Handle", 0, &IPictureDisp::get_Handle),
                                              M::Get(u"Width", 4, &IPictureDisp::get_Width),
                                              M::Get(u"Height", 5, &IPictureDisp::get_Height)};
    return table;
}

namespace vl::forms {

// A new picture object holding `picture` (an empty one has Handle 0).
com::ComPtr<IPictureDisp> MakePictureObject(Picture picture);
// The picture an object holds; empty for null.
Picture PictureOf(IPictureDisp* object);

}  // namespace vl::forms
