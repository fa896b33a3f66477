// The Dictionary component's class table: the toolbar's dictionary window, in the forms-language
// runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "services/Dictionary/clsDictionaryClass.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::dictionary;
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsDictionaryClass,
                     .create = CreateClsDictionaryClass,
                     .description = u"Dictionary.clsDictionaryClass",
                     .progId = std::u16string(kDictionaryProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_Dictionary, u"1.0", u"Dictionary"}};
    return module;
}
