// What the two files of the site check share (modMain_site.cpp, modMain_siteoptions.cpp): the
// site-list object, the user's voice coming back, and how their errors end.
#pragma once

#include <string>

#include "interfaces/Config.h"
#include "platform/vb/error.h"

namespace vl::app {
class Program;
class frmMainAct;
}  // namespace vl::app

namespace vl::app::modMain {

// The main form, whose controls the check reads; error 91 before it exists.
frmMainAct& MainForm(Program& program);
// The site check's handler: the highlight goes, the text is logged, no window is shown.
void TrapSiteError(Program& program, const vb::ErrorInfo& error);
// SiteStatus.ini's record of the current page.
void WriteSiteStatus(Program& program, const std::u16string& url);
// The site-list object, made with the data folder and the key on first use and kept.
_clsSites& SiteList(Program& program);
// Looks the host up in the site list; when listed, the list's getters give its options.
bool LookUpHost(Program& program, const std::u16string& host);
// The handler of a check that used the site list: as TrapSiteError, and the object is released
// so that the next check makes it again (and reads the list again). False, for the result.
bool TrapSiteListError(Program& program, const vb::ErrorInfo& error);
// Stops all reading and gives the user's own voice and speed back.
void RestoreUserVoice(Program& program);
// Speech switched off for want of a fallback voice ("-1") comes back on; the mark is cleared.
void HandleFallbackMark(Program& program);

}  // namespace vl::app::modMain
