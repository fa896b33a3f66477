// How the build puts the doubles into its machine root: each class only where no real component
// holds it, so a real component wins whichever of the two is built first. Tests register the
// whole module into their own roots instead (com::RegisterServer).
#pragma once

#include <filesystem>

#include "platform/base/hresult.h"

namespace vl::doubles {

// Registers every class of the doubles' module at `library` whose CLSID is unregistered or
// registered to that same library; a class another module holds is left alone.
HRESULT RegisterWhereNoRealComponent(const std::filesystem::path& library);

}  // namespace vl::doubles
