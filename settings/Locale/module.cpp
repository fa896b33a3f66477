// The Locale component's class table: clsLocale under the ProgID "prjLocale.clsLocale", in the
// forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "settings/Locale/objects/objects.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsLocale,
                     .create = vl::locale::CreateClsLocale,
                     .description = u"prjLocale.clsLocale",
                     .progId = u"prjLocale.clsLocale",
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_prjLocale, u"1.0", u"prjLocale"}};
    return module;
}
