/*
 * Builds folder paths and the copier's argument by joining strings, without looking at the disk.
 * The installer and the copier must get identical text from the same input, since the copier
 * compares the whole argument.
 */
#include "setup/ExtInstall/CopierCommand.h"

#include "setup/common/GetSpecialFolders.h"

namespace vl::extinstall {

std::u16string ViewerPluginsFolder(std::u16string_view viewer) {
    const auto slash = viewer.find_last_of(u'\\');
    // The "\" is kept: "C:\R\View.exe" gives "C:\R\" and so "C:\R\plug_ins".
    const std::u16string_view folder =
        slash == std::u16string_view::npos ? std::u16string_view() : viewer.substr(0, slash + 1);
    return std::u16string(folder) + u"plug_ins";
}

std::u16string DataFolder() {
    return setup::GetSpecialFolderA(setup::CSIDL_APPDATA) + u"Quillon Systems\\Vocaline\\6.0\\";
}

std::u16string CopierCommandLine(std::u16string_view pluginsFolder,
                                 std::u16string_view dataFolder) {
    // No separator is added after dataFolder, so it must already end in "\".
    return u"PDF" + std::u16string(pluginsFolder) + u"\\vocaline\\," + std::u16string(dataFolder) +
           u"Vocaline";
}

}  // namespace vl::extinstall
