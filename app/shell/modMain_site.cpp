#include "app/shell/modMain_site.h"

#include "app/shell/ComCalls.h"
#include "app/shell/Program.h"
#include "interfaces/HtmlctrlIE.h"
#include "platform/com/invoke.h"
#include "platform/win/profile.h"

namespace vl::app::modMain {
namespace {

// The main address of the page a reader shows (its getMainURL), "" without a reader. The Firefox
// interface is reached by the member's name, the highlight control by its number.
std::u16string MainURL(IDispatch* reader, bool byName) {
    if (!reader) return {};
    DISPID id = HtmlctrlIE::getMainURL;
    if (byName) Check(com::GetDispId(reader, u"getMainURL", id));
    com::Variant url;
    Check(com::GetProperty(reader, id, url));
    return url.ToString();
}

}  // namespace

void WriteCurrentSite(Program& program) {
    const auto& state = program.state;
    std::u16string url;
    if (state.modMain.gblnFirefoxByAccessibility)
        url = state.modHook.gstrFirefoxURL;
    else if (state.frmMainAct.ReadingInFireFox)
        url = MainURL(state.frmMainAct.htmlctrlFF.get(), true);
    else
        url = MainURL(state.frmMainAct.HtmlctrlIE.get(), false);
    if (url.empty()) return;
    win::profile::WriteStringW(state.modMain.gstrDataFolder + std::u16string(kSiteStatusFile),
                               u"CurrentSite", u"Site", url);
}

bool ValidateSite(Program& /*program*/, const std::u16string& /*host*/,
                  const std::u16string& /*url*/) {
    return true;
}

bool ValidBrowserURL(Program& /*program*/, win::HWND /*hwnd*/) {
    return true;
}

bool CheckSRSite(Program& /*program*/, std::int32_t /*siteID*/) {
    return false;
}

}  // namespace vl::app::modMain
