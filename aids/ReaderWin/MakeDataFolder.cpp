/*
 * Walks down from the application-data folder one level at a time, since a folder needs its parent
 * first.
 */
#include "aids/ReaderWin/MakeDataFolder.h"

#include "platform/win/files.h"
#include "platform/win/machine.h"

namespace vl::readerwin {

std::u16string MakeDataFolder() {
    const std::u16string appData = win::Machine::SpecialFolderPath(win::SpecialFolder::AppData);
    if (appData.empty() || !win::files::IsFolder(appData)) return {};
    std::u16string folder = appData;
    for (const std::u16string_view level : {u"\\Quillon Systems", u"\\Vocaline", u"\\6.0"}) {
        folder += level;
        // An existing level is kept, so repeated calls give the same path.
        if (win::files::IsFolder(folder)) continue;
        if (win::files::CreateFolder(folder) != ERROR_SUCCESS) return {};
    }
    return folder;
}

}  // namespace vl::readerwin
