/*
 * Chooses the address behind a link and opens an address through the shell once it has passed a
 * check of its scheme.
 */
#include "app/options/OptionsLinks.h"

#include "platform/base/text.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window_types.h"

namespace vl::app {
namespace {

bool HasWebScheme(std::u16string_view address) {
    for (const std::u16string_view scheme : {u"http://", u"https://"})
        if (address.size() > scheme.size() &&
            text::EqualsNoCase(address.substr(0, scheme.size()), scheme))
            return true;
    return false;
}

}  // namespace

std::u16string OptionsLinkAddress(const ModMainVariables& modMain, OptionsLink link) {
    const std::u16string* localised = nullptr;
    std::u16string_view path;
    switch (link) {
        case OptionsLink::OnlineHelp:
            localised = &modMain.gstrLocHelpURL;
            path = u"/help/";
            break;
        case OptionsLink::WebSite:
            localised = &modMain.gstrLocSiteURL;
            path = u"/";
            break;
        case OptionsLink::Credits:
            localised = &modMain.gstrLocCreditsURL;
            path = u"/credits/";
            break;
    }
    // Each of the three links sets localised above; a new link needs its own case, or this reads
    // through null.
    if (!localised->empty()) return *localised;
    return std::u16string(kProductSite) + std::u16string(path);
}

bool OpenWebAddress(win::HWND owner, std::u16string_view address) {
    if (!HasWebScheme(address)) return false;
    // ShellExecute answers a value above 32 on success and an error code otherwise.
    return win::ShellExecute(owner, u"open", address, u"", u"", win::SW_SHOWNORMAL) > 32;
}

}  // namespace vl::app
