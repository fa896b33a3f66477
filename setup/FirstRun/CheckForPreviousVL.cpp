/*
 * Tests fixed program paths below Program Files and turns the results into one short code, the
 * lowest version found winning.
 */
#include "setup/FirstRun/CheckForPreviousVL.h"

#include <exception>

#include "setup/common/GetSpecialFolders.h"
#include "setup/common/IFFileExists.h"

namespace vl::firstrun {

std::u16string FindPreviousVersion() {
    try {
        const std::u16string programFiles = setup::GetSpecialFolderA(setup::CSIDL_PROGRAM_FILES);
        // With no folder the paths below would become relative and be looked up in the current
        // folder.
        if (programFiles.empty()) return {};
        const bool vl3 =
            setup::FileExist(programFiles + u"Quillon Systems\\Vocaline\\3.0\\vlspeak3.exe");
        const bool vl31 =
            setup::FileExist(programFiles + u"Quillon Systems\\Vocaline\\3.1\\vlspeak3.exe");
        const bool vl4 =
            setup::FileExist(programFiles + u"Quillon Systems\\Vocaline\\4.0\\vlspeak4.exe");
        // With 3.1 and 4.0 both present the answer is "VL31".
        if (vl3) return u"VL3";
        if (vl31) return u"VL31";
        if (vl4) return u"VL4";
        return {};
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace vl::firstrun
