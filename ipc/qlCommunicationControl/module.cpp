// The component's class table: the controller and the receiver, both "Both"-threaded and
// programmable, with the type library QLCOMMUNICATIONCONTROLLib.
#include "platform/com/module.h"
#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "ipc/qlCommunicationControl/qlCommunicationController.h"
#include "ipc/qlCommunicationControl/qlCommunicationReceiver.h"

// Both classes are registered as "Both", so a client may create them directly in a single-threaded
// or the multi-threaded apartment. That is why the receiver guards its callback list with a lock
// and has its deliveries go through the global interface table.
const vl::com::ModuleDefinition& vl::com::ThisModule() {
    // The table is built on the first call, once even when two threads arrive together. Within an
    // entry the CLSID and the CreatorOf type must belong together: a swapped pair would still
    // compile and give clients the wrong class.
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_qlCommunicationController,
                     .create = CreatorOf<ipc::qlCommunicationController>,
                     .description = u"qlCommunicationController Class",
                     .progId = std::u16string(kqlCommunicationControllerProgId),
                     .versionIndependentProgId =
                         u"QlCommunicationControl.qlCommunicationController",
                     .threadingModel = u"Both",
                     .programmable = true},
                    {.clsid = CLSID_qlCommunicationReceiver,
                     .create = CreatorOf<ipc::qlCommunicationReceiver>,
                     .description = u"qlCommunicationReceiver Class",
                     .progId = std::u16string(kqlCommunicationReceiverProgId),
                     .versionIndependentProgId =
                         std::u16string(kqlCommunicationReceiverVersionIndependentProgId),
                     .threadingModel = u"Both",
                     .programmable = true}},
        .typeLibrary = TypeLibraryRegistration{LIBID_QLCOMMUNICATIONCONTROLLib, u"1.0",
                                               u"qlCommunicationControl 1.0 Type Library"}};
    // The reference outlives the call because the table has static storage.
    return module;
}
