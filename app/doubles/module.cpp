// The doubles' class table: each double under the real component's class identity and ProgID,
// so that registering the real component in a root after it replaces its double there.
#include "platform/com/module.h"
#include "app/doubles/Doubles.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::doubles;
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_WizardClass,
                     .create = CreateDouble<kWizardClass>,
                     .description = u"WizardClass double",
                     .progId = std::u16string(kWizardClass.progId),
                     .threadingModel = u"Apartment"},
                    {.clsid = CLSID_clsInjectPlugins,
                     .create = CreateDouble<kInjectPlugins>,
                     .description = u"clsInjectPlugins double",
                     .progId = std::u16string(kInjectPlugins.progId),
                     .threadingModel = u"Apartment"}}};
    return module;
}
