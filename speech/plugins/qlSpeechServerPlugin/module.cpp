// qlSpeechServerPlugin's class, type library and engine list entry.
#include "platform/com/module.h"
#include "speech/common/SpeechClassRegistration.h"
#include "speech/common/SpeechPlugins.h"
#include "speech/plugins/qlSpeechServerPlugin/qlSpeechServerManager.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::speech;
    // Built on the first call and kept until the module ends, so the returned reference stays
    // valid. CreatorOf supplies the function that makes the manager, and the same class ID appears
    // in the engine list value.
    static const ModuleDefinition module{
        .classes = {Registration(kqlSpeechServerManager, CreatorOf<qlSpeechServerManager>)},
        .typeLibrary = TypeLibraryRegistration{LIBID_QLSPEECHSERVERPLUGINLib, u"1.0",
                                               u"QLSPEECHSERVERPLUGINLib"},
        .values = {SpeechPluginValue(u"SpeechServer", CLSID_qlSpeechServerManager)}};
    return module;
}
