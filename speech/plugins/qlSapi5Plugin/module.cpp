// qlSapi5Plugin's class, type library and engine list entry.
#include "platform/com/module.h"
#include "speech/common/SpeechClassRegistration.h"
#include "speech/common/SpeechPlugins.h"
#include "speech/plugins/qlSapi5Plugin/qlSapi5SpeechManager.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::speech;
    // Built on the first call and kept as a function-local static, so the returned reference stays
    // valid after the call and later calls get the same definition, with its class, type library
    // and engine entry.
    static const ModuleDefinition module{
        .classes = {Registration(kqlSapi5SpeechManager, CreatorOf<qlSapi5SpeechManager>)},
        .typeLibrary = TypeLibraryRegistration{LIBID_QLSAPI5PLUGINLib, u"1.0", u"QLSAPI5PLUGINLib"},
        .values = {SpeechPluginValue(u"Sapi5", CLSID_qlSapi5SpeechManager)}};
    return module;
}
