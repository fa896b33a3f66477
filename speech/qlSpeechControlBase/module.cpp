// qlSpeechControlBase's classes and type library.
#include "platform/com/module.h"
#include "speech/common/SpeechClassRegistration.h"
#include "speech/qlSpeechControlBase/qlConfigurationSettings.h"
#include "speech/qlSpeechControlBase/qlProgressDialog.h"
#include "speech/qlSpeechControlBase/qlSpeechSettings.h"
#include "speech/qlSpeechControlBase/qlVoice.h"

// The definition is a function-local static: the first call builds it, under the language's guard
// against two threads doing so at once, and every later call returns the same object, so the
// reference stays valid after return.
const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::speech;
    // Each entry pairs a class's registration constant with the creator for that same class. Keep
    // the two in step when adding one.
    static const ModuleDefinition module{
        .classes = {Registration(kqlConfigurationSettings, CreatorOf<qlConfigurationSettings>),
                    Registration(kqlSpeechSettings, CreatorOf<qlSpeechSettings>),
                    Registration(kqlVoice, CreatorOf<qlVoice>),
                    Registration(kqlProgressDialog, CreatorOf<qlProgressDialog>)},
        .typeLibrary = TypeLibraryRegistration{LIBID_QLSPEECHCONTROLBASELib, u"1.0",
                                               u"QLSPEECHCONTROLBASELib"}};
    return module;
}
