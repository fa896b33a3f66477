/*
 * Keeps one fact about the user, that the wizard was finished, as an empty file in the application
 * data folder. WizardHasRan and CreateWizardMarker both take its path from WizardMarkerPath, so
 * they cannot disagree about the place.
 */
#include "setup/FirstRun/CheckIfWizardHasRan.h"

#include <exception>

#include "platform/win/files.h"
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
        // An empty path means that the data folder is unknown, which counts as not run.
        return !marker.empty() && setup::FileExist(marker);
    } catch (const std::exception&) {
        return false;
    }
}

bool CreateWizardMarker() {
    try {
        const std::u16string appData = setup::GetSpecialFolderA(setup::CSIDL_APPDATA);
        if (appData.empty()) return false;
        // A settings file proves that its folders exist. Otherwise each parent is made before its
        // child, and the results are not looked at, since a missing folder makes the write below
        // fail.
        if (!setup::FileExist(appData + u"Quillon Systems\\Vocaline\\6.0\\Settings.ini"))
            for (const auto* level : {u"Quillon Systems", u"Quillon Systems\\Vocaline",
                                      u"Quillon Systems\\Vocaline\\6.0"})
                win::files::CreateFolder(appData + level);
        return win::files::WriteAll(WizardMarkerPath(), "") == ERROR_SUCCESS;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vl::firstrun
