// The per-user data folder, found and made as the main program makes it.
#pragma once

#include <string>

namespace vl::readerwin {

// The application-data folder + "\Quillon Systems\Vocaline\6.0", each missing level created in
// order; empty when the application-data folder is unknown or a level cannot be made.
std::u16string MakeDataFolder();

}  // namespace vl::readerwin
