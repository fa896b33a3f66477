/*
 * Prepares a machine in a fixed order: registers the components, installs the voice tokens, then
 * copies the data files, first to the program folder and from there to the user's data folder. The
 * first failing step ends the run, and what was done before it stays in place.
 */
#include "tools/RunScenario/MachineSetup.h"

#include <cstdio>
#include <system_error>

#include "platform/com/creation.h"
#include "platform/sapi/tokens.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace vl::run {

namespace fs = std::filesystem;

std::u16string DataFolder() {
    return win::Machine::SpecialFolderPath(win::SpecialFolder::AppData) +
           u"\\Quillon Systems\\Vocaline\\6.0";
}

namespace {

// Copies every file of `from` into `to`; with `missingOnly`, files already there stay as they are.
bool CopyFiles(const fs::path& from, const fs::path& to, bool missingOnly, std::string* error) {
    std::error_code ec;
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        // Subfolders are skipped, so the copy is flat.
        if (!entry.is_regular_file()) continue;
        const fs::path target = to / entry.path().filename();
        if (missingOnly && fs::exists(target)) continue;
        // Replaces an existing target, which is reached only without `missingOnly`.
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
        if (ec) break;
    }
    if (ec) *error = "cannot copy " + from.string() + " to " + to.string() + ": " + ec.message();
    return !ec;
}

}  // namespace

bool SetUpMachine(const MachineSetup& setup, std::string* error) {
    for (const auto& component : setup.components) {
        if (const HRESULT hr = com::RegisterServer(component); FAILED(hr)) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
            *error = "cannot register " + component.string() + " (" + code + ")";
            return false;
        }
    }
    if (!sapi::InstallEspeakVoiceTokens(error)) return false;
    // The second copy reads what the first has just written, so the order matters; it keeps files
    // the user already has, while the program folder's are overwritten.
    return CopyFiles(setup.shippedData, win::Machine::InstalledProgramFolder(), false, error) &&
           CopyFiles(win::Machine::InstalledProgramFolder(), win::ToHostPath(DataFolder()), true,
                     error);
}

}  // namespace vl::run
