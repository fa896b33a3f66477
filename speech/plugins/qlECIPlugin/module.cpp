// qlECIPlugin's class, type library and engine list entry.
#include "platform/com/module.h"
#include "speech/common/SpeechPlugins.h"
#include "speech/plugins/qlECIPlugin/qlECISpeechManager.h"

// Builds the module's definition on the first call and returns the same object afterwards. The
// class id is used twice, for the class itself and for the ECI entry in the engine list; both must
// name the same class, or the entry would point elsewhere.
const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using vl::speech::qlECISpeechManager;
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_qlECISpeechManager,
                     .create = CreatorOf<qlECISpeechManager>,
                     .description = u"qlECISpeechManager Class",
                     .progId = u"QlECIPlugin.qlECISpeechManager.1",
                     .versionIndependentProgId = u"QlECIPlugin.qlECISpeechManager",
                     .threadingModel = u"Both"}},
        .typeLibrary = TypeLibraryRegistration{LIBID_QLECIPLUGINLib, u"1.0", u"QLECIPLUGINLib"},
        .values = {speech::SpeechPluginValue(u"ECI", CLSID_qlECISpeechManager)}};
    return module;
}
