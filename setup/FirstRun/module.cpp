// The FirstRun component's class table: WizardClass under the ProgID "FirstRun.WizardClass", in
// the forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "setup/FirstRun/WizardClass.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_WizardClass,
                     .create = vl::firstrun::CreateWizardClass,
                     .description = std::u16string(vl::firstrun::kWizardClassProgId),
                     .progId = std::u16string(vl::firstrun::kWizardClassProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_FirstRun, u"1.0", u"FirstRun"}};
    return module;
}
