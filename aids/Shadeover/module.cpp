// The Shadeover component's class table: clsShadeover under the ProgID "Shadeover.clsShadeover",
// in the forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "aids/Shadeover/clsShadeover.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsShadeover,
                     .create = vl::shadeover::CreateClsShadeover,
                     .description = std::u16string(vl::shadeover::kShadeoverProgId),
                     .progId = std::u16string(vl::shadeover::kShadeoverProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_Shadeover, u"1.0", u"Shadeover"}};
    return module;
}
