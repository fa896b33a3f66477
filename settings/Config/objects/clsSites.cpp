/*
 * Exposes a clsSites object to COM callers. The folder, URL and key go straight to its setters,
 * while VerifyURL runs inside vb::ComMember. The remaining gets hand out what the wrapped object
 * answers.
 */
#include "settings/Config/clsSites.h"

#include "platform/com/object.h"
#include "settings/Config/objects/objects.h"

namespace vl::config {
namespace {

constexpr std::u16string_view kSitesProgId = u"Config.clsSites";

// AlsoAnswers adds the earlier interface id, so a caller that asks for that id is served by the
// same object as one that asks for the current one.
class clsSitesObject final
    : public com::Object<com::AlsoAnswers<com::Dual<_clsSites>, IID__clsSites_Earlier1>>,
      Properties<clsSites> {
public:
    HRESULT get_VerifyURL(VARIANT_BOOL* listed) override {
        if (!listed) return E_POINTER;
        return vb::ComMember(kSitesProgId, [&] { vb::OutBool(listed, core_.VerifyURL()); });
    }
    HRESULT put_SetURL(BSTR url) override { return Let(&clsSites::SetURL, url); }
    HRESULT put_SetPass(BSTR key) override { return Let(&clsSites::SetPass, key); }
    HRESULT put_DataFolder(BSTR folder) override { return Let(&clsSites::DataFolder, folder); }
    HRESULT get_GetID(BSTR* id) override { return vb::Out(id, core_.GetID()); }
    // A static call that uses nothing set on this object. The URL arrives by pointer but is only
    // viewed; the result goes to host.
    HRESULT CleanMSIEUrl(BSTR* strURL, BSTR* host) override {
        if (!strURL) return E_POINTER;
        return vb::Out(host, clsSites::CleanMSIEUrl(com::View(*strURL)));
    }
    HRESULT get_SiteVoiceID(LONG* voice) override { return vb::Out(voice, core_.SiteVoiceID()); }
    HRESULT get_DoPronOnThisSite(VARIANT_BOOL* value) override {
        return vb::OutBool(value, core_.DoPronOnThisSite());
    }
    HRESULT get_DoGranOnThisSite(VARIANT_BOOL* value) override {
        return vb::OutBool(value, core_.DoGranOnThisSite());
    }
    HRESULT get_DoPDFOnThisSite(VARIANT_BOOL* value) override {
        return vb::OutBool(value, core_.DoPDFOnThisSite());
    }
    HRESULT get_DoFramesOnThisSite(VARIANT_BOOL* value) override {
        return vb::OutBool(value, core_.DoFramesOnThisSite());
    }
};

}  // namespace

HRESULT CreateClsSites(REFIID iid, void** object) {
    return com::CreateInstance<clsSitesObject>(iid, object);
}

}  // namespace vl::config
