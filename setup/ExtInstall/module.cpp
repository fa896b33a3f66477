// The ExtInstall component's class table: clsInjectPlugins under "ExtInstall.clsInjectPlugins",
// in the forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "setup/ExtInstall/clsInjectPlugins.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsInjectPlugins,
                     .create = vl::extinstall::CreateInjectPlugins,
                     .description = std::u16string(vl::extinstall::kInjectPluginsProgId),
                     .progId = std::u16string(vl::extinstall::kInjectPluginsProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_ExtInstall, u"1.0", u"ExtInstall"}};
    return module;
}
