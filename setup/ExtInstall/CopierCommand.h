// What the installer and the copier agree on: the viewer's plug-in folder, the data folder where
// the plug-in is staged, and the copier's one command line, "PDF" + the viewer's "plug_ins"
// folder + "\vocaline\," + the data folder + "Vocaline".
#pragma once

#include <string>
#include <string_view>

namespace vl::extinstall {

// The viewer's folder (up to and including the executable's last "\") + "plug_ins"; just
// "plug_ins" when the path has no "\".
std::u16string ViewerPluginsFolder(std::u16string_view viewer);
// The data folder, with its "\".
std::u16string DataFolder();
std::u16string CopierCommandLine(std::u16string_view pluginsFolder, std::u16string_view dataFolder);

}  // namespace vl::extinstall
