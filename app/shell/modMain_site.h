// The pieces of the site check that the hooks, the browser helpers and the Office selection call.
// WriteCurrentSite is complete; ValidateSite does here only what those callers rely on, until the
// site check is built.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/message_types.h"

namespace vl::app {
class Program;
}

namespace vl::app::modMain {

// The data folder's record of the current page address: SiteStatus.ini, [CurrentSite] Site.
inline constexpr std::u16string_view kSiteStatusFile = u"\\SiteStatus.ini";
// Records the current page's address: the focused Firefox page's in accessibility mode, else the
// Firefox interface's or the highlight control's main address. An empty address writes nothing.
void WriteCurrentSite(Program& program);

// The site check of a page (its options for the site); True when it may be read. For now every
// page may be read and no site options are applied.
bool ValidateSite(Program& program, const std::u16string& host, const std::u16string& url);

// The site check of the page shown in `hwnd`; True once the page is marked readable. For now
// every page is readable.
bool ValidBrowserURL(Program& program, win::HWND hwnd);
// The site is in the screen-read list. For now no site is.
bool CheckSRSite(Program& program, std::int32_t siteID);

}  // namespace vl::app::modMain
