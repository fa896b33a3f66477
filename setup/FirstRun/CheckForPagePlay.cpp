/*
 * Finds the viewer through DetectPDF, strips the quotation marks from its path, cuts the path back
 * to the folder and looks for the plug-in's file below it.
 */
#include "setup/FirstRun/CheckForPagePlay.h"

#include <exception>

#include "setup/common/IFFileExists.h"
#include "setup/common/LaunchAcrobat.h"

namespace vl::firstrun {

std::u16string WithoutQuotes(std::u16string_view text) {
    std::u16string result;
    for (const char16_t c : text)
        if (c != u'"') result += c;
    return result;
}

std::u16string FolderOfPath(std::u16string_view path) {
    const auto cut = path.find_last_of(u'\\');
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(0, cut));
}

bool PluginInstalled() {
    try {
        // The marks must go before the folder is cut off, or the opening one would stay in front
        // of the path and no file would be found.
        const std::u16string viewer = WithoutQuotes(setup::DetectPDF());
        return setup::FileExist(FolderOfPath(viewer) + u"\\plug_ins\\Quillon\\PagePlay.api");
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vl::firstrun
