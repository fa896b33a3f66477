/*
 * Walks the shared objects loaded in the process, comparing bare file names, and stops at the
 * first match.
 */
#include "platform/win/loaded_modules.h"

#include <link.h>

#include <filesystem>

#include "platform/base/text.h"

namespace vl::win {
namespace {

struct Search {
    std::u16string name, alternative;
    std::u16string path;
};

int Visit(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<Search*>(data);
    // The main program is listed with an empty name, so it is never matched.
    if (!info->dlpi_name || !*info->dlpi_name) return 0;
    const std::u16string file =
        text::FromUtf8(std::filesystem::path(info->dlpi_name).filename().string());
    if (text::EqualsNoCase(file, search.name) ||
        (!search.alternative.empty() && text::EqualsNoCase(file, search.alternative))) {
        search.path = text::FromUtf8(info->dlpi_name);
        return 1;
    }
    return 0;
}

}  // namespace

std::u16string LoadedModulePath(std::u16string_view name) {
    if (name.empty()) return {};
    Search search{std::u16string(name), {}, {}};
    // "Foo.DLL" also looks for "Foo.so"; a bare ".dll" gets no alternative, as its stem would be
    // empty.
    if (name.size() > 4 && text::EqualsNoCase(name.substr(name.size() - 4), u".dll"))
        search.alternative = std::u16string(name.substr(0, name.size() - 4)) + u".so";
    dl_iterate_phdr(Visit, &search);
    return search.path;
}

}  // namespace vl::win
