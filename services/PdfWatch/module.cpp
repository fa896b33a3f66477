// The PdfWatch component's class table: the PDF monitor, in the forms-language runtime's
// single-threaded apartment model.
#include "platform/com/module.h"
#include "services/PdfWatch/clsPdfWatchObject.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::pdfwatch;
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsPdfWatch,
                     .create = CreateClsPdfWatch,
                     .description = u"PdfWatch.clsPdfWatch",
                     .progId = std::u16string(kPdfWatchProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_PdfWatch, u"1.0", u"PdfWatch"}};
    return module;
}
