// The VLDictionary component's class table: the selection menu's definition window, in the
// forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "services/VLDictionary/clsDict.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::vldictionary;
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsDict,
                     .create = CreateClsDict,
                     .description = u"VLDictionary.clsDict",
                     .progId = std::u16string(kClsDictProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_VLDictionary, u"1.0", u"VLDictionary"}};
    return module;
}
