/*
 * Implements the COM object that shows the wizard and answers the install-time queries. ShowWizard
 * creates the window on first use and blocks while the wizard's own loop runs; the other members
 * ask the helper functions anew at each call and share nothing with it.
 */
#include "setup/FirstRun/WizardClass.h"

#include <memory>

#include "platform/base/try.h"
#include "platform/com/object.h"
#include "platform/vb/com_member.h"
#include "platform/win/machine.h"
#include "setup/FirstRun/CheckForPagePlay.h"
#include "setup/FirstRun/CheckForPreviousVL.h"
#include "setup/FirstRun/CheckIfWizardHasRan.h"
#include "setup/FirstRun/CheckPDFVersion.h"
#include "setup/FirstRun/Setup.h"
#include "setup/common/LaunchAcrobat.h"

namespace vl::firstrun {
namespace {

class WizardClassObject final : public com::Object<com::Dual<_WizardClass>> {
public:
    // A finished wizard is hidden but still loaded, so it has to be unloaded here.
    ~WizardClassObject() override {
        if (wizard_ && wizard_->IsLoaded()) wizard_->Unload();
    }

    // Shows the wizard without modality and returns once the user finished or cancelled it; the
    // window stays loaded, hidden, for the next call.
    HRESULT ShowWizard(BSTR* result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        bool finished = false;
        VL_RETURN_IF_FAILED(vb::ComMember(kWizardClassProgId, [&] {
            if (!wizard_) wizard_ = forms::New<Setup>();
            // Show comes first: RunFirstRun takes a window that is not loaded as cancelled and
            // would return at once.
            wizard_->Show();
            finished = wizard_->RunFirstRun(win::Machine::ProgramFolder());
        }));
        // The answer is a string, "True" or "False", not a VARIANT_BOOL.
        return vb::Out(result, finished ? u"True" : u"False");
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

private:
    // Shared, because the window hands a weak pointer to itself to its voice callback.
    std::shared_ptr<Setup> wizard_;
};

}  // namespace

HRESULT CreateWizardClass(REFIID iid, void** object) {
    return com::CreateInstance<WizardClassObject>(iid, object);
}

}  // namespace vl::firstrun
