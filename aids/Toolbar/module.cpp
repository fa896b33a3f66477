// The Toolbar component's class table: clsToolbar under the ProgID "Toolbar.clsToolbar", in the
// forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "aids/Toolbar/clsToolbar.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsToolbar,
                     .create = vl::toolbar::CreateClsToolbar,
                     .description = std::u16string(vl::toolbar::kToolbarProgId),
                     .progId = std::u16string(vl::toolbar::kToolbarProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_prjToolbar, u"1.0", u"prjToolbar"}};
    return module;
}
