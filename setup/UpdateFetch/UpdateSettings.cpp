/*
 * Reads the notifier's settings from its INI file and builds the address of the reference file.
 * ReadUpdateSettings gives each value a default and checks the link's address; the server's is
 * left as read, and the download judges it.
 */
#include "setup/UpdateFetch/UpdateSettings.h"

#include "platform/base/text.h"
#include "platform/http/url.h"
#include "platform/win/profile.h"

namespace vl::updatefetch {
namespace {

// The INI read of the system's own routine: a buffer of 255 characters.
constexpr std::size_t kIniBuffer = 255;

std::u16string IniValue(std::u16string_view file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view fallback) {
    return win::profile::GetStringW(file, section, key, fallback, kIniBuffer);
}

}  // namespace

UpdateSettings ReadUpdateSettings(std::u16string_view iniFile) {
    UpdateSettings settings{
        .installed = IniValue(iniFile, u"Version", u"Version", u"X"),
        .message = IniValue(iniFile, u"Message", u"Message", kDefaultMessage),
        .title = IniValue(iniFile, u"Message", u"Title", kDefaultTitle),
        .updateServer = IniValue(iniFile, u"Addresses", u"UpdateServer", kDefaultUpdateServer),
        .webSite = IniValue(iniFile, u"Addresses", u"WebSite", kDefaultWebSite),
    };
    // Checked here, before the address becomes the link's caption, which is also what a click
    // opens.
    if (!http::IsWebAddress(settings.webSite)) settings.webSite = kDefaultWebSite;
    return settings;
}

std::u16string ReferenceAddress(std::u16string_view updateServer) {
    while (updateServer.ends_with(u'/'))
        updateServer.remove_suffix(1);
    return std::u16string(updateServer) + std::u16string(kReferencePath);
}

}  // namespace vl::updatefetch
