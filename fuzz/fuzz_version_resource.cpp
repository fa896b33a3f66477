// Files as they may lie in a viewer's folder, read as the file-version reader reads them: the PE
// headers, sections and resource tree down to the version resource, then every value the reader
// queries, walked to the end of its text.
// clang-format off
// sources: setup/common/version_resource.cpp
// clang-format on
#include <cstdint>
#include <span>

#include "setup/common/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    // The input as a whole file, and as a version resource on its own.
    const auto found = vl::setup::FindVersionResource(file);
    for (const auto resource : {found ? std::span<const std::uint8_t>(*found) : file, file}) {
        for (const auto* path :
             {u"\\", u"\\VarFileInfo\\Translation", u"\\StringFileInfo\\040904E4\\CompanyName",
              u"\\StringFileInfo\\040904E4\\FileVersion",
              u"\\\\a\\\\b\\\\c\\\\d\\\\e\\\\f\\\\g\\\\h\\\\i"}) {
            if (const auto value = vl::setup::QueryVersionValue(resource, path)) {
                if (value->bytes.data() < resource.data() ||
                    value->bytes.data() + value->bytes.size() > resource.data() + resource.size())
                    __builtin_trap();
                (void)vl::setup::VersionText(*value);
            }
        }
    }
    return 0;
}
