// The site check: which page a browser window shows, whether its host is in the site list
// (Sites.ini), and the options a listed site brings: its voice, its reading rules (gran.ini),
// its frames, its id, the local voice that replaces a speech-server voice on secure pages, and
// the online PDF reader. Every page may be read; the check decides only what comes with it. A
// Firefox page is the exception while no extension is connected: nothing could read it.
//
// All of it runs on the program's user-interface thread, called by the focus tick, the hover
// reader, the Office selection and the Firefox events. ValidBrowserURL, ValidateSite,
// IsListedSite, CheckGranRules and CheckSRSite trap their own errors: the highlight is removed,
// the text is logged and the result is False (ValidBrowserURL: what it had decided so far).
// CheckFrames, WriteCurrentSite and OpenOnlinePDF leave their errors to the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/message_types.h"

namespace vl::app {
class Program;
}

namespace vl::app::modMain {

// The data folder's record of the current page address: SiteStatus.ini, [CurrentSite] Site.
inline constexpr std::u16string_view kSiteStatusFile = u"\\SiteStatus.ini";
// The local voices that replace speech-server voices on secure pages: fallback.ini,
// [FallbackVoices], key a voice id, value the local voice's id or -1 for none.
inline constexpr std::u16string_view kFallbackFile = u"\\fallback.ini";
inline constexpr std::u16string_view kDefaultFallbackVoice = u"201";
// Where the key that unscrambles the site list's host names is set: the data folder's
// Config.ini, [config] SiteListKey. It travels with the site list (an update fetches both).
inline constexpr std::u16string_view kSiteListKeyName = u"SiteListKey";

// Records the current page's address: the focused Firefox page's in accessibility mode, else the
// Firefox interface's or the highlight control's main address. An empty address writes nothing.
void WriteCurrentSite(Program& program);

// The site check of the page shown in `hwnd` (the window under the pointer or the focus window
// of the window in front): toolbar and PDF monitor follow the last check, then the page's
// address is checked unless it is the one checked last. True once the page is marked readable
// (the speech cursors and the tray's "on" icon follow); False when an error came first, and for
// a Firefox page of no known address while no extension is connected, which is then not
// readable.
bool ValidBrowserURL(Program& program, win::HWND hwnd);

// The options of a page's site. An unlisted host is remembered and answers True at once from
// then on. False only when the listed site's reading rules exclude the page and no add-on is
// speaking, or on error. `host` may be the whole address.
bool ValidateSite(Program& program, const std::u16string& host, const std::u16string& url);

// For a window with frames: whether every frame address is listed, or a listed one reads its
// frames (DoFrames). The last listed address (the page's own when listed) is left in
// gstrFrameHost and gstrFrameURL. A False result records the page in SiteStatus.ini.
bool CheckFrames(Program& program, const std::u16string& host, const std::u16string& url);

// The host is in the site list; a listed site with DoFrames sets gblnFrameSite.
bool IsListedSite(Program& program, const std::u16string& host, const std::u16string& url);

// The site's reading rules admit the address. A voice that the matching rule names replaces the
// user's (when sites may choose voices) without stopping what is being read.
bool CheckGranRules(Program& program, std::int32_t siteID, const std::u16string& url);

// The site is in the screen-read list (SRSites.ini).
bool CheckSRSite(Program& program, std::int32_t siteID);

// Opens the PDF address in the online PDF reader; `url` becomes the reader's full address.
void OpenOnlinePDF(Program& program, std::u16string& url);

// The data-file update replaced the site list or the reading rules: the site-list object and the
// remembered unlisted host go, so that the next check reads the new list.
void ForgetSiteList(Program& program);

// `text` holds `part`, letters compared without regard to case.
bool ContainsNoCase(std::u16string_view text, std::u16string_view part);

}  // namespace vl::app::modMain
