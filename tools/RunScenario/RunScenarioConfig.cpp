#include "tools/RunScenario/RunScenarioConfig.h"

namespace vl::run {

MachineSetup DefaultMachineSetup() {
    return {{VL_RUN_SPEECH_CONTROL_BASE_MODULE, VL_RUN_SPEECH_CONTROL_MODULE,
             VL_RUN_SAPI5_PLUGIN_MODULE},
            VOCALINE_SOURCE_DATA_DIR};
}

}  // namespace vl::run
