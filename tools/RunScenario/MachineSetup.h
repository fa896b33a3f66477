// What a fresh machine needs before the speech service can speak: the speech components
// registered, this machine's voices installed as voice tokens, and the shipped data files in the
// program folder and (those still missing) in the user's data folder, as an installation and the
// main program's first start leave them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vl::run {

struct MachineSetup {
    std::vector<std::filesystem::path> components;  // component modules to register
    std::filesystem::path shippedData;              // the folder of the shipped data files
};

// The data folder: application data + "\Quillon Systems\Vocaline\6.0".
std::u16string DataFolder();

// False with `error` filled at the first step that fails.
bool SetUpMachine(const MachineSetup& setup, std::string* error);

}  // namespace vl::run
