// The VLPopup component's class table: the manager clsPUMS and the message clsPUM, in the
// forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "aids/VLPopup/clsPUM.h"
#include "aids/VLPopup/clsPUMS.h"

// Each class's ProgID doubles as its description. The Apartment model makes COM run an object's
// calls on the thread of its apartment, which the manager needs because its list and timer take no
// lock.
const vl::com::ModuleDefinition& vl::com::ThisModule() {
    // Built on the first call and kept until the process exits, so the returned reference stays
    // valid between calls.
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsPUMS,
                     .create = vl::vlpopup::CreateClsPUMS,
                     .description = std::u16string(vl::vlpopup::kManagerProgId),
                     .progId = std::u16string(vl::vlpopup::kManagerProgId),
                     .threadingModel = u"Apartment"},
                    {.clsid = CLSID_clsPUM,
                     .create = vl::vlpopup::CreateClsPUM,
                     .description = std::u16string(vl::vlpopup::kMessageProgId),
                     .progId = std::u16string(vl::vlpopup::kMessageProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_VLPopups, u"1.0", u"VLPopups"}};
    return module;
}
