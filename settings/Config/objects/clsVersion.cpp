/*
 * Exposes a clsVersion object to COM callers. ReadINI runs inside vb::ComMember, and the gets pass
 * on what the wrapped object answers without calling ReadINI themselves, so a caller that wants
 * the file's values calls it first.
 */
#include "settings/Config/clsVersion.h"

#include "platform/base/try.h"
#include "platform/com/object.h"
#include "settings/Config/objects/objects.h"

namespace vl::config {
namespace {

constexpr std::u16string_view kVersionProgId = u"Config.clsVersion";

class clsVersionObject final : public com::Object<com::Dual<_clsVersion>>, Properties<clsVersion> {
public:
    HRESULT ReadINI(VARIANT* result) override {
        // The result is emptied before the read; a failure here returns at once and no read takes
        // place.
        VL_RETURN_IF_FAILED(vb::OutEmpty(result));
        return vb::ComMember(kVersionProgId, [&] { core_.ReadINI(); });
    }
    // The folder can be set but not read back through this interface.
    HRESULT put_DataFolder(BSTR folder) override { return Let(&clsVersion::DataFolder, folder); }
    HRESULT get_MajVer(LONG* value) override { return vb::Out(value, core_.MajVer()); }
    HRESULT get_MinVer(LONG* value) override { return vb::Out(value, core_.MinVer()); }
    HRESULT get_Revision(LONG* value) override { return vb::Out(value, core_.Revision()); }
    HRESULT get_GetMsg(BSTR* value) override { return vb::Out(value, core_.GetMsg()); }
    HRESULT get_GetUrl(BSTR* value) override { return vb::Out(value, core_.GetUrl()); }
    HRESULT get_Silent(VARIANT_BOOL* value) override { return vb::OutBool(value, core_.Silent()); }
};

}  // namespace

HRESULT CreateClsVersion(REFIID iid, void** object) {
    return com::CreateInstance<clsVersionObject>(iid, object);
}

}  // namespace vl::config
