// Downloads as the extension installer checks them before they replace its package: the ZIP end
// record, the directory, each entry's header and its stored or deflated data.
// clang-format off
// sources: setup/ExtInstall/PackageCheck.cpp
// links: z
// clang-format on
#include <cstdint>
#include <string>
#include <string_view>

#include "setup/ExtInstall/PackageCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    (void)vl::extinstall::IsExtensionPackageBytes(
        std::string_view(reinterpret_cast<const char*>(data), size), &why);
    return 0;
}
