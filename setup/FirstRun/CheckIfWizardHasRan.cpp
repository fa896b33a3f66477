#include "setup/FirstRun/CheckIfWizardHasRan.h"

#include <exception>

#include "setup/common/GetSpecialFolders.h"
#include "setup/common/IFFileExists.h"

namespace vl::firstrun {

std::u16string WizardMarkerPath() {
    const std::u16string appData = setup::GetSpecialFolderA(setup::CSIDL_APPDATA);
    if (appData.empty()) return {};
    return appData + u"Quillon Systems\\Vocaline\\6.0\\LicenceAccept.dat";
}

bool WizardHasRan() {
    try {
        const std::u16string marker = WizardMarkerPath();
        return !marker.empty() && setup::FileExist(marker);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vl::firstrun
