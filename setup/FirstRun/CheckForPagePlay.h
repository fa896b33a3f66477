// Whether the PDF reading plug-in is installed in the viewer's own "plug_ins" folder.
#pragma once

#include <string>
#include <string_view>

namespace vl::firstrun {

// The text with every quotation mark removed.
std::u16string WithoutQuotes(std::u16string_view text);
// The text before the last "\"; a path without one is used whole.
std::u16string FolderOfPath(std::u16string_view path);
// True when "plug_ins\Quillon\PagePlay.api" lies beside the viewer that the lookup finds; false
// on any error.
bool PluginInstalled();

}  // namespace vl::firstrun
