// The vl4tray component's class table: the notification-area icon control under the ProgID
// "VL4TRAY.Vl4trayCtrl.1", in the apartment model of the forms that host it.
#include "platform/com/module.h"
#include "aids/vl4tray/Vl4trayCtrl.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_Vl4tray,
                     .create = vl::vl4tray::CreateVl4trayCtrl,
                     .description = u"Vl4tray Control",
                     .progId = std::u16string(vl::vl4tray::kProgId),
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_VL4TRAYLib, u"1.0", u"VL4TRAYLib"}};
    return module;
}
