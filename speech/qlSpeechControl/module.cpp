// qlSpeechControl's classes and its type library.
#include "platform/com/module.h"
#include "speech/common/SpeechClassRegistration.h"
#include "speech/qlSpeechControl/qlConfigManager.h"
#include "speech/qlSpeechControl/qlEventSink.h"
#include "speech/qlSpeechControl/qlPluginManager.h"
#include "speech/qlSpeechControl/qlPronunciation.h"
#include "speech/qlSpeechControl/qlPronunciationManager.h"
#include "speech/qlSpeechControl/qlPronunciations.h"
#include "speech/qlSpeechControl/qlSpeechManager.h"
#include "speech/qlSpeechControl/qlVoiceConfig.h"
#include "speech/qlSpeechControl/qlWord.h"

// Gives the module's definition by reference. The using directive sits inside the function, so the
// speech names are visible here without being opened to the rest of the file.
const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::speech;
    // Being a local static, the definition is built once, on the first call, and later calls get
    // the same object. Each entry ties a class's registration data to the function template that
    // creates it, so a further class needs its own entry here as well as its header above.
    static const ModuleDefinition module{
        .classes = {Registration(kqlSpeechManager, CreatorOf<qlSpeechManager>),
                    Registration(kqlPluginManager, CreatorOf<qlPluginManager>),
                    Registration(kqlEventSink, CreatorOf<qlEventSink>),
                    Registration(kqlConfigManager, CreatorOf<qlConfigManager>),
                    Registration(kqlVoiceConfig, CreatorOf<qlVoiceConfig>),
                    Registration(kqlPronunciationManager, CreatorOf<qlPronunciationManager>),
                    Registration(kqlPronunciations, CreatorOf<qlPronunciations>),
                    Registration(kqlPronunciation, CreatorOf<qlPronunciation>),
                    Registration(kqlWord, CreatorOf<qlWord>)},
        .typeLibrary =
            TypeLibraryRegistration{LIBID_QLSPEECHCONTROLLib, u"1.0", u"QLSPEECHCONTROLLib"}};
    return module;
}
