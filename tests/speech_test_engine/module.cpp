// The speech test engine's classes; registering the module lists both engines under
// SpeechPlugins1, as a real engine plug-in's registration does.
#include "platform/com/module.h"
#include "speech/common/SpeechPlugins.h"
#include "tests/speech_test_engine/TestEngine.h"
#include "tests/speech_test_engine/TestEngineControl.h"

// Supplies the class table and registry values for this module. The control class sits beside the
// engines so that all three reach the same TestEngineState instance.
const vl::com::ModuleDefinition& vl::com::ThisModule() {
    using namespace vl::speech::testing;
    // Static, so the returned reference outlives the call. The control appears among the classes,
    // where it can be created, but not among the plug-in values, so the speech manager does not
    // take it for an engine. A is listed before B, and plugin_manager_test expects A's calls first
    // when the engines load.
    static const ModuleDefinition module{
        .classes = {{.clsid = CLSID_TestEngineA,
                     .create = CreatorOf<TestEngineA>,
                     .description = u"TestEngineA Class",
                     .progId = u"VlSpeechTestEngine.EngineA.1",
                     .versionIndependentProgId = u"VlSpeechTestEngine.EngineA"},
                    {.clsid = CLSID_TestEngineB,
                     .create = CreatorOf<TestEngineB>,
                     .description = u"TestEngineB Class",
                     .progId = u"VlSpeechTestEngine.EngineB.1",
                     .versionIndependentProgId = u"VlSpeechTestEngine.EngineB"},
                    {.clsid = CLSID_TestEngineControl,
                     .create = CreatorOf<TestEngineControl>,
                     .description = u"TestEngineControl Class",
                     .progId = u"VlSpeechTestEngine.Control.1",
                     .versionIndependentProgId = u"VlSpeechTestEngine.Control"}},
        .values = {vl::speech::SpeechPluginValue(u"TestEngineA", CLSID_TestEngineA),
                   vl::speech::SpeechPluginValue(u"TestEngineB", CLSID_TestEngineB)}};
    return module;
}
