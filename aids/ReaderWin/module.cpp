// The ReaderWin component's class table: clsShowForm under the ProgID "ReaderWin.clsShowForm",
// in the forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "aids/ReaderWin/clsShowForm.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsShowForm,
                     .create = vl::readerwin::CreateClsShowForm,
                     .description = std::u16string(vl::readerwin::kShowFormProgId),
                     .progId = std::u16string(vl::readerwin::kShowFormProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_ReaderWin, u"1.0", u"ReaderWin"}};
    return module;
}
