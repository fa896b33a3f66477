// The VLHook component's class table: the global functions, the message hook and the window
// hook, in the forms-language runtime's single-threaded apartment model.
#include "platform/com/module.h"
#include "aids/VLHook/clsGlobalMultiUseFunctions.h"
#include "aids/VLHook/clsMessageHook.h"
#include "aids/VLHook/clsWindowHook.h"

// Built once, on the first call, and handed out by reference from then on. Each entry ties a class
// identifier and its ProgID to the function that makes the object, so a new class of the library
// needs an entry here before it can be created by name.
const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::vlhook;
    // The apartment model has COM run an object's calls on the one thread of its apartment, which
    // suits hooks whose events arrive on the hooked thread.
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_clsGlobalMultiUseFunctions,
                     .create = CreateClsGlobalMultiUseFunctions,
                     .description = u"VLHook.clsGlobalMultiUseFunctions",
                     .progId = u"VLHook.clsGlobalMultiUseFunctions",
                     .threadingModel = u"Apartment"},
                    {.clsid = CLSID_clsMessageHook,
                     .create = CreateClsMessageHook,
                     .description = u"VLHook.clsMessageHook",
                     .progId = u"VLHook.clsMessageHook",
                     .threadingModel = u"Apartment"},
                    {.clsid = CLSID_clsWindowHook,
                     .create = CreateClsWindowHook,
                     .description = u"VLHook.clsWindowHook",
                     .progId = u"VLHook.clsWindowHook",
                     .threadingModel = u"Apartment"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_VLHook, u"1.0", u"VLHook"}};
    return module;
}
