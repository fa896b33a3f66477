// The Linkscout component's class table: the URL finder control under the ProgID
// "LINKSCOUT.LinkscoutCtrl.1", in the apartment model of the forms that host it.
#include "platform/com/module.h"
#include "aids/Linkscout/CLinkscoutCtrl.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_Linkscout,
                     .create = vl::linkscout::CreateLinkscoutCtrl,
                     .description = u"Linkscout Control",
                     .progId = std::u16string(vl::linkscout::kProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_LINKSCOUTLib, u"1.0", u"LINKSCOUTLib"}};
    return module;
}
