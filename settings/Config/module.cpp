// The Config component's class table: every class under the ProgID "Config.<class>", in the
// forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "settings/Config/objects/objects.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module = [] {
        ModuleDefinition m;
        for (const auto& c : vl::config::ConfigClasses()) {
            const std::u16string progId = u"Config." + std::u16string(c.name);
            m.classes.push_back({.clsid = *c.clsid,
                                 .create = c.create,
                                 .description = progId,
                                 .progId = progId,
                                 .threadingModel = u"Apartment"});
        }
        m.typeLibrary = TypeLibraryRegistration{LIBID_Config, u"1.0", u"Config"};
        return m;
    }();
    return module;
}
