/*
 * Exposes a clsTRSet object to COM callers. Most properties map straight to a data member through
 * the Get and Let overloads of Properties, so a put changes memory and touches no file. WriteTRSet
 * and GetTRSet run inside vb::ComMember, because they can raise runtime errors.
 */
#include "settings/Config/clsTRSet.h"

#include "platform/base/try.h"
#include "platform/com/object.h"
#include "settings/Config/objects/objects.h"

namespace vl::config {
namespace {

constexpr std::u16string_view kTRSetProgId = u"Config.clsTRSet";

// Also answers the earlier interface id, so callers bound to either id reach the same object.
class clsTRSetObject final
    : public com::Object<com::AlsoAnswers<com::Dual<_clsTRSet>, IID__clsTRSet_Earlier1>>,
      Properties<clsTRSet> {
public:
    HRESULT WriteTRSet(VARIANT* result) override {
        // The method has no value to give, so the result is set to empty first. If that fails, the
        // call returns before the wrapped class does anything.
        VL_RETURN_IF_FAILED(vb::OutEmpty(result));
        return vb::ComMember(kTRSetProgId, [&] { core_.WriteTRSet(); });
    }
    HRESULT GetTRSet(VARIANT* result) override {
        VL_RETURN_IF_FAILED(vb::OutEmpty(result));
        return vb::ComMember(kTRSetProgId, [&] { core_.GetTRSet(); });
    }
    // Get and Let choose their conversion by the type of the member pointer. A text put stores its
    // own std::u16string, so the caller's BSTR is not held on to.
    HRESULT get_TRFName(BSTR* value) override { return Get(&clsTRSet::TRFName, value); }
    HRESULT put_TRFName(BSTR value) override { return Let(&clsTRSet::TRFName, value); }
    HRESULT get_TRFSize(SHORT* value) override { return Get(&clsTRSet::TRFSize, value); }
    HRESULT put_TRFSize(SHORT value) override { return Let(&clsTRSet::TRFSize, value); }
    // VARIANT_BOOL and SHORT are the same C++ type, so the out pointer cannot tell a yes/no from a
    // number. The member's type decides: a bool goes through OutBool, where true is -1, and an
    // int16_t goes through Out as the number it is.
    HRESULT get_TRFBold(VARIANT_BOOL* value) override { return Get(&clsTRSet::TRFBold, value); }
    HRESULT put_TRFBold(VARIANT_BOOL value) override { return Let(&clsTRSet::TRFBold, value); }
    HRESULT get_TRFItalic(VARIANT_BOOL* value) override { return Get(&clsTRSet::TRFItalic, value); }
    HRESULT put_TRFItalic(VARIANT_BOOL value) override { return Let(&clsTRSet::TRFItalic, value); }
    HRESULT get_TRFUnderline(VARIANT_BOOL* value) override {
        return Get(&clsTRSet::TRFUnderline, value);
    }
    HRESULT put_TRFUnderline(VARIANT_BOOL value) override {
        return Let(&clsTRSet::TRFUnderline, value);
    }
    HRESULT get_TRFStrikethru(VARIANT_BOOL* value) override {
        return Get(&clsTRSet::TRFStrikethru, value);
    }
    HRESULT put_TRFStrikethru(VARIANT_BOOL value) override {
        return Let(&clsTRSet::TRFStrikethru, value);
    }
    HRESULT get_TRTop(LONG* value) override { return Get(&clsTRSet::TRTop, value); }
    HRESULT put_TRTop(LONG value) override { return Let(&clsTRSet::TRTop, value); }
    HRESULT get_TRWidth(LONG* value) override { return Get(&clsTRSet::TRWidth, value); }
    HRESULT put_TRWidth(LONG value) override { return Let(&clsTRSet::TRWidth, value); }
    HRESULT get_TRHeight(LONG* value) override { return Get(&clsTRSet::TRHeight, value); }
    HRESULT put_TRHeight(LONG value) override { return Let(&clsTRSet::TRHeight, value); }
    // Takes the overload for setter functions, not the one for data members. There is no matching
    // get, so callers can set the folder but not read it back here.
    HRESULT put_DataFolder(BSTR folder) override { return Let(&clsTRSet::DataFolder, folder); }
    HRESULT get_TRLeft(LONG* value) override { return Get(&clsTRSet::TRLeft, value); }
    HRESULT put_TRLeft(LONG value) override { return Let(&clsTRSet::TRLeft, value); }
    HRESULT get_TRTrans(VARIANT_BOOL* value) override { return Get(&clsTRSet::TRTrans, value); }
    HRESULT put_TRTrans(VARIANT_BOOL value) override { return Let(&clsTRSet::TRTrans, value); }
    HRESULT get_TRFloat(VARIANT_BOOL* value) override { return Get(&clsTRSet::TRFloat, value); }
    HRESULT put_TRFloat(VARIANT_BOOL value) override { return Let(&clsTRSet::TRFloat, value); }
    HRESULT get_TRSingle(VARIANT_BOOL* value) override { return Get(&clsTRSet::TRSingle, value); }
    HRESULT put_TRSingle(VARIANT_BOOL value) override { return Let(&clsTRSet::TRSingle, value); }
    HRESULT get_Defaults(VARIANT_BOOL* value) override { return Get(&clsTRSet::Defaults, value); }
    HRESULT put_Defaults(VARIANT_BOOL value) override { return Let(&clsTRSet::Defaults, value); }
};

}  // namespace

HRESULT CreateClsTRSet(REFIID iid, void** object) {
    return com::CreateInstance<clsTRSetObject>(iid, object);
}

}  // namespace vl::config
