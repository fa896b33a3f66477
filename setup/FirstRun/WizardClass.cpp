#include "setup/FirstRun/WizardClass.h"

#include "platform/com/object.h"
#include "platform/vb/com_member.h"
#include "setup/FirstRun/CheckForPagePlay.h"
#include "setup/FirstRun/CheckForPreviousVL.h"
#include "setup/FirstRun/CheckIfWizardHasRan.h"
#include "setup/FirstRun/CheckPDFVersion.h"
#include "setup/common/LaunchAcrobat.h"

namespace vl::firstrun {
namespace {

class WizardClassObject final : public com::Object<com::Dual<_WizardClass>> {
public:
    // The wizard's window is not part of this component yet: the call fails, and the main
    // program, which traps the failure, goes on without it.
    HRESULT ShowWizard(BSTR* result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        com::ErrorDetails details;
        details.source = std::u16string(kWizardClassProgId);
        details.description = u"The first-run wizard is not available.";
        return com::ReportError(E_NOTIMPL, details);
    }
    HRESULT WizardRan(VARIANT_BOOL* result) override { return vb::OutBool(result, WizardHasRan()); }
    HRESULT CheckForPreviousVL(BSTR* /*msg1*/, BSTR* result) override {
        return vb::Out(result, FindPreviousVersion());
    }
    HRESULT GetPDFVersion(LONG* result) override {
        if (!result) return E_POINTER;
        return vb::ComMember(kWizardClassProgId, [&] {
            *result = ReadViewerVersion(setup::DetectPDF(), /*byFileName=*/true);
        });
    }
    HRESULT CheckForPagePlay(VARIANT_BOOL* result) override {
        return vb::OutBool(result, PluginInstalled());
    }
    HRESULT GetPDFPath(BSTR* result) override { return vb::Out(result, setup::DetectPDF()); }
};

}  // namespace

HRESULT CreateWizardClass(REFIID iid, void** object) {
    return com::CreateInstance<WizardClassObject>(iid, object);
}

}  // namespace vl::firstrun
