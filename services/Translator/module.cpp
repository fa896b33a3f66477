// The Translator component's class table: the translation window's class, in the forms-language
// runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "services/Translator/TranslatorObject.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::translator;
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_TranslatorClass,
                     .create = CreateTranslatorClass,
                     .description = u"Translator.TranslatorClass",
                     .progId = std::u16string(kTranslatorProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_Translator, u"1.0", u"Translator"}};
    return module;
}
