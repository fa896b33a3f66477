// TEMPORARY until the machine model answers GetVersionEx: 6.2 of the NT family.
#pragma once

#include <cstdint>

namespace vl::app {

struct OsVersion {
    std::uint32_t majorVersion = 6;
    std::uint32_t minorVersion = 2;
    std::uint32_t platformId = 2;
};
inline OsVersion CurrentOsVersion() {
    return {};
}

}  // namespace vl::app
