#include "tools/RunScenario/RunScenarioConfig.h"

namespace vl::run {

MachineSetup DefaultMachineSetup() {
    // The ECI engine library installs itself through its registration, as the components do.
    return {{VL_RUN_SPEECH_CONTROL_BASE_MODULE, VL_RUN_SPEECH_CONTROL_MODULE,
             VL_RUN_SAPI5_PLUGIN_MODULE, VL_RUN_ECI_PLUGIN_MODULE,
             VL_RUN_SPEECH_SERVER_PLUGIN_MODULE, VL_RUN_ECI_ENGINE_LIBRARY},
            VOCALINE_SOURCE_DATA_DIR};
}

}  // namespace vl::run
