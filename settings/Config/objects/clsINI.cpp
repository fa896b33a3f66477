/*
 * Presents the clsINI reader to COM callers, who set the file, the section and the key and then
 * call ReadINISettings. The puts take their text by reference (BSTR*), so the class has its own
 * Let and core object instead of using Properties.
 */
#include "settings/Config/clsINI.h"

#include "platform/base/try.h"
#include "platform/com/object.h"
#include "settings/Config/objects/objects.h"

namespace vl::config {
namespace {

class clsINIObject final : public com::Object<com::Dual<_clsINI>> {
public:
    HRESULT put_Section(BSTR* section) override { return Let(section, &clsINI::Section); }
    HRESULT put_Key(BSTR* key) override { return Let(key, &clsINI::Key); }
    HRESULT put_ININame(BSTR* path) override { return Let(path, &clsINI::ININame); }
    HRESULT ReadINISettings(VARIANT* value) override {
        // The result is prepared before the file is read; if that fails, the core is not called.
        VL_RETURN_IF_FAILED(vb::OutEmpty(value));
        // A text that was read stays a string even when it is empty, so callers can tell it from
        // the integer 0 of a failed read by the type.
        const auto text = core_.ReadINISettings();
        // A read that failed gives the integer 0, as a forms-language Integer.
        com::Variant result = text ? com::Variant(std::u16string_view(*text)) : com::Variant::I2(0);
        // Detach hands the value over to the caller, who then has to clear it.
        return result.Detach(value);
    }

private:
    HRESULT Let(BSTR* text, void (clsINI::*let)(std::u16string_view)) {
        if (!text) return E_POINTER;
        (core_.*let)(com::View(*text));
        return S_OK;
    }
    clsINI core_;
};

}  // namespace

HRESULT CreateClsINI(REFIID iid, void** object) {
    return com::CreateInstance<clsINIObject>(iid, object);
}

}  // namespace vl::config
