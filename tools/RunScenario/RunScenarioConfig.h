// What the run scenario uses of this build: its component modules and the shipped text.
#pragma once

#include "tools/RunScenario/MachineSetup.h"

namespace vl::run {

// The text in the shipped data folder that the scenario reads.
constexpr const char* kShippedText = "Sample.txt";

// The speech components of this build and its shipped data folder.
MachineSetup DefaultMachineSetup();

}  // namespace vl::run
