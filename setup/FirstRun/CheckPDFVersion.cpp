#include "setup/FirstRun/CheckPDFVersion.h"

#include <string>

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "setup/FirstRun/CheckForPagePlay.h"
#include "setup/common/VersionInfo.h"

namespace vl::firstrun {

std::int32_t ReadViewerVersion(std::u16string_view path, bool byFileName) {
    setup::VersionInfo info;
    const std::u16string unquoted = WithoutQuotes(path);
    if (byFileName)
        info.SetFilename(unquoted);
    else
        info.SetModuleName(unquoted);
    const std::u16string version = info.FileVersion();
    if (info.CompanyName().find(u"Adobe") == std::u16string::npos) return 1;
    // Splitting an empty text gives no parts, so its first part is out of range.
    if (version.empty()) vb::Raise(vb::kSubscriptOutOfRange);
    const std::u16string first = version.substr(0, version.find(u'.'));
    if (!vb::IsNumeric(first)) return 1;
    return vb::CLng(first);
}

}  // namespace vl::firstrun
