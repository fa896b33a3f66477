/*
 * Presents the clsGran core to COM callers: the methods pass their arguments on to the core object
 * that comes with Properties and report the outcome as an HRESULT.
 */
#include "settings/Config/clsGran.h"

#include "platform/com/object.h"
#include "settings/Config/objects/objects.h"

namespace vl::config {
namespace {

constexpr std::u16string_view kGranProgId = u"Config.clsGran";

class clsGranObject final : public com::Object<com::Dual<_clsGran>>, Properties<clsGran> {
public:
    HRESULT put_SetID(BSTR id) override { return Let(&clsGran::SetID, id); }
    HRESULT GranRules(VARIANT_BOOL* covered) override {
        // Checked ahead of the core call, so the rules are not run when there is nowhere to put
        // the answer.
        if (!covered) return E_POINTER;
        return vb::ComMember(kGranProgId, [&] { vb::OutBool(covered, core_.GranRules()); });
    }
    HRESULT put_DataFolder(BSTR folder) override { return Let(&clsGran::DataFolder, folder); }
    HRESULT put_URLPath(BSTR url) override { return Let(&clsGran::URLPath, url); }
    // Despite its name, SetVoice is read here: the property has a getter and no put.
    HRESULT get_SetVoice(LONG* voice) override { return vb::Out(voice, core_.SetVoice()); }
};

}  // namespace

HRESULT CreateClsGran(REFIID iid, void** object) {
    return com::CreateInstance<clsGranObject>(iid, object);
}

}  // namespace vl::config
