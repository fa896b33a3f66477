// What the update notifier reads from "Update.ini" in the program folder (shipped with the
// program, never written):
//
//   [Version]   Version       the installed version (default "X": no version, nothing is newer)
//   [Message]   Message       the dialog's text
//               Title         the dialog's caption
//   [Addresses] UpdateServer  the update server, "http://host[:port]"; the reference file is
//                             its "/Mirror/autoupdates/Vocaline_5/Version.ini"; empty (as
//                             shipped) for none: nothing is asked
//               WebSite       the product's web site, the dialog's link: an http:// or https://
//                             address (anything else gives the default, so that the link never
//                             starts a program or opens a file)
#pragma once

#include <string>
#include <string_view>

namespace vl::updatefetch {

inline constexpr std::u16string_view kDefaultMessage =
    u"A newer version of Vocaline is available on the Vocaline web site";
inline constexpr std::u16string_view kDefaultTitle = u"Update Available";
inline constexpr std::u16string_view kDefaultUpdateServer = u"http://update.vocaline.example";
inline constexpr std::u16string_view kDefaultWebSite = u"http://www.vocaline.example/";
inline constexpr std::u16string_view kReferencePath = u"/Mirror/autoupdates/Vocaline_5/Version.ini";

struct UpdateSettings {
    std::u16string installed;
    std::u16string message;
    std::u16string title;
    std::u16string updateServer;
    std::u16string webSite;
};

// Reads `iniFile` (a Windows path); a missing file or key gives the defaults above.
UpdateSettings ReadUpdateSettings(std::u16string_view iniFile);

// The reference file's address on `updateServer` (a "/" at its end is dropped).
std::u16string ReferenceAddress(std::u16string_view updateServer);

}  // namespace vl::updatefetch
