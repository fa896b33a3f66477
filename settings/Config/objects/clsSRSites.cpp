/*
 * Exposes a clsSRSites object to COM callers: the data folder and the id go in as text, and
 * CheckSR comes back as a VARIANT_BOOL.
 */
#include "settings/Config/clsSRSites.h"

#include "platform/com/object.h"
#include "settings/Config/objects/objects.h"

namespace vl::config {
namespace {

constexpr std::u16string_view kSRSitesProgId = u"Config.clsSRSites";

class clsSRSitesObject final : public com::Object<com::Dual<_clsSRSites>>, Properties<clsSRSites> {
public:
    HRESULT put_DataFolder(BSTR folder) override { return Let(&clsSRSites::DataFolder, folder); }
    // A put in spite of its name: the id is handed to the wrapped class, and no get is offered
    // here.
    HRESULT put_GetID(BSTR id) override { return Let(&clsSRSites::GetID, id); }
    HRESULT get_CheckSR(VARIANT_BOOL* listed) override {
        if (!listed) return E_POINTER;
        return vb::ComMember(kSRSitesProgId, [&] { vb::OutBool(listed, core_.CheckSR()); });
    }
};

}  // namespace

HRESULT CreateClsSRSites(REFIID iid, void** object) {
    return com::CreateInstance<clsSRSitesObject>(iid, object);
}

}  // namespace vl::config
