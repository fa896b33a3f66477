// clsInjectPlugins, the ExtInstall component's one class ("ExtInstall.clsInjectPlugins"): keeps
// the Firefox extension installed and up to date, and installs the PDF viewer's reading plug-in
// through the copier.
#pragma once

#include <string>
#include <string_view>

#include "interfaces/ExtInstall.h"

namespace vl::extinstall {

inline constexpr std::u16string_view kInjectPluginsProgId = u"ExtInstall.clsInjectPlugins";
inline constexpr std::u16string_view kMarkerNotWritten =
    u"The Firefox marker ff.dat could not be written in the program folder.";

HRESULT CreateInjectPlugins(REFIID iid, void** object);

// InjectFireFoxPlugin without its COM boundary: the result, and `returnMessage` set when the
// installation failed, the marker could not be written or the profile could not be read.
bool InjectFireFoxPlugin(std::u16string& returnMessage);

}  // namespace vl::extinstall
