// Modules loaded in the calling process (GetModuleHandle and GetModuleFileName together): a
// module is found by its file name, without regard to letter case; a Windows name ending in
// ".dll" also finds the shared library of the same name ending in ".so", as the system's
// components are built.
#pragma once

#include <string>
#include <string_view>

namespace vl::win {

// The full path of the loaded module of that name, empty when none is loaded.
std::u16string LoadedModulePath(std::u16string_view name);

}  // namespace vl::win
