// The profile step: an empty ".autoreg" in the first Firefox profile, so that Firefox looks at
// its extensions again at its next start.
//
// The profile's path comes from profiles.ini ([Profile0] Path) and is resolved as Firefox
// resolves it: relative to the folder of profiles.ini unless IsRelative=0 marks it absolute
// (a path of this machine, as Windows or as the host writes it). Links and ".." are resolved first,
// and the file is written only when the profile lies strictly inside that folder; a link standing
// where
// ".autoreg" goes is replaced, never followed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vl::extinstall {

// The host path of the first profile's ".autoreg", or nullopt when profiles.ini names no profile
// inside the profile root. `profilesIni` is the host path of profiles.ini.
std::optional<std::filesystem::path> AutoRegPath(const std::filesystem::path& profilesIni);

// "True", or the error message when the profile list could not be read. No profiles.ini: "True"
// and nothing written. `appData` is the application-data folder with its "\".
std::u16string GetFireFoxProfilePath(const std::u16string& appData);

}  // namespace vl::extinstall
