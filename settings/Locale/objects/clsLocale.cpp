/*
 * Puts the plain locale class behind a COM interface: each method turns its by-reference strings
 * into views, calls core_ and answers with an HRESULT. Reading and writing go through
 * vb::ComMember under the class's ProgID. Every object has its own core_, so a folder set on one
 * object does not reach another.
 */
#include "settings/Locale/clsLocale.h"

#include "platform/base/try.h"
#include "platform/com/object.h"
#include "settings/Locale/objects/objects.h"

namespace vl::locale {
namespace {

constexpr std::u16string_view kProgId = u"prjLocale.clsLocale";

// Texts come by reference; a null reference is no text at all.
std::u16string_view Text(BSTR* text) {
    return text ? com::View(*text) : std::u16string_view();
}

class clsLocaleObject final : public com::Object<com::Dual<_clsLocale>> {
public:
    HRESULT WriteTextToIni(BSTR* frmName, BSTR* ctl, BSTR* strText, VARIANT* result) override {
        // The method has no value to give back, so the result is set to empty before the work
        // starts.
        VL_RETURN_IF_FAILED(vb::OutEmpty(result));
        return vb::ComMember(
            kProgId, [&] { core_.WriteTextToIni(Text(frmName), Text(ctl), Text(strText)); });
    }
    HRESULT ReadTextFromIni(BSTR* frmName, BSTR* ctl, BSTR* text) override {
        if (!text) return E_POINTER;
        return vb::ComMember(
            kProgId, [&] { vb::Out(text, core_.ReadTextFromIni(Text(frmName), Text(ctl))); });
    }
    HRESULT put_DataFolder(BSTR* folder) override {
        // core_ copies the characters into its own string, so the caller may free the BSTR
        // afterwards.
        core_.DataFolder(Text(folder));
        return S_OK;
    }

private:
    clsLocale core_;
};

}  // namespace

HRESULT CreateClsLocale(REFIID iid, void** object) {
    return com::CreateInstance<clsLocaleObject>(iid, object);
}

}  // namespace vl::locale
