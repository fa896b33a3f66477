#include "setup/common/CopyFiles.h"

#include <string>
#include <vector>

#include "platform/desktop/message_box.h"
#include "platform/win/files.h"

namespace vl::setup {
namespace {

// The folder as the search sees it: the source without its trailing separator.
std::u16string FolderOf(std::u16string_view source) {
    while (source.size() > 1 && (source.back() == u'\\' || source.back() == u'/'))
        source.remove_suffix(1);
    return std::u16string(source);
}

}  // namespace

std::int32_t rgbCopyFiles(std::u16string_view source, std::u16string_view target,
                          std::u16string_view pattern) {
    std::u16string targetFolder(target);
    while (targetFolder.size() > 1 && (targetFolder.back() == u'\\' || targetFolder.back() == u'/'))
        targetFolder.pop_back();
    win::files::CreateFolder(targetFolder);  // one level; an existing folder is fine

    const std::u16string folder = FolderOf(source);
    std::vector<std::u16string> entries;
    if (win::files::IsFolder(folder)) {
        // The search lists "." and ".." first, where the pattern matches them.
        for (const std::u16string_view dot : {u".", u".."})
            if (win::files::MatchesWildcard(dot, pattern)) entries.emplace_back(dot);
        for (auto& name : win::files::Enumerate(folder, pattern))
            entries.push_back(std::move(name));
    }
    if (entries.empty()) {
        desktop::ShowMessageBox(u"No " + std::u16string(pattern) + u" files found.",
                                desktop::kOkOnly, u"");
        return 0;
    }
    std::int32_t count = 0;
    for (const auto& name : entries) {
        const std::u16string from = std::u16string(source) + name;
        if (win::files::IsFile(from))
            win::files::CopyFile(from, std::u16string(target) + name, /*failIfExists=*/false);
        ++count;
    }
    return count;
}

}  // namespace vl::setup
