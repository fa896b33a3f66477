// The HTML highlight control's class table: the control under the ProgID
// "VL4WebReader.VLctrl.1", apartment-threaded, registered as a control with its type library.
#include "platform/com/module.h"
#include "htmlctrl/control/CHtmlctrlCtrl.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_Htmlctrl,
                     .create = vl::htmlctrl::CreateHtmlctrlCtrl,
                     .description = u"VL4 HTML Control",
                     .progId = std::u16string(kHtmlctrlProgId),
                     .threadingModel = u"Apartment",
                     // activate when visible, set client site first, inside-out, cannot link
                     // inside, recompose on resize
                     .values = {{.subkey = u"Control"},
                                {.subkey = u"MiscStatus", .value = u"0"},
                                {.subkey = u"MiscStatus\\1", .value = u"131473"},
                                {.subkey = u"ToolboxBitmap32", .value = u"%MODULE%, 230"}}}},
        .typeLibrary = TypeLibraryRegistration{LIBID_HTMLCTRLLib, u"1.0", u"HTMLCTRLLib"}};
    return module;
}
