// The site check of the page in a browser window: its address by the window's kind, the one-page
// and the frames paths, and marking the page readable. The site's own options are in
// modMain_siteoptions.cpp.
#include "app/shell/modMain_site.h"

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/App.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/ReadWriteINI.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/modMain_siteparts.h"
#include "app/shell/modSpeech.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/LINKSCOUTLib.h"
#include "interfaces/VL4TRAYLib.h"
#include "platform/com/bstr.h"
#include "platform/com/invoke.h"
#include "platform/vb/strings.h"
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

// The page may be read: the speech cursors (when the user wants them) and the tray's "on" icon
// say so. True, for the caller's result.
bool MarkReadable(Program& program) {
    program.state.modMain.gblnValidSite = true;
    frmMainAct& form = MainForm(program);
    if (form.chkShowIcon->Value() == forms::CheckBox::kChecked) modHook::ShowSpeechCursors(program);
    form.Vl4tray->PutProperty(DISPID_Vl4tray_icon, com::Variant(App::Path() + u"\\tray-on.ico"));
    form.Vl4tray->Call(DISPID_Vl4tray_show);
    return true;
}

// A site voice or fallback voice is in force.
bool SiteVoiceInForce(const ModMainVariables& m) {
    return m.gblnSiteVoiceInUse || m.gblnFallbackVoiceInUse;
}

// What CheckFrames found, and whether the page's own host is listed.
struct FrameCheck {
    bool passed = false;
    bool pageListed = false;
};

FrameCheck CheckFramesOf(Program& program, const std::u16string& host, const std::u16string& url) {
    auto& m = program.state.modMain;
    forms::HostedControl& finder = *MainForm(program).Linkscout;
    m.gblnFrameSite = false;
    const LONG count = finder.Call(DISPID_Linkscout_getNumUrls).ToLong();
    LONG listed = 0;
    for (LONG i = 0; i < count; ++i) {
        const std::u16string frameURL =
            finder.Call(DISPID_Linkscout_getUrlN, {com::Variant(i)}).ToString();
        const std::u16string frameHost = HostFromURL(program, frameURL);
        if (IsListedSite(program, frameHost, frameURL)) {
            m.gstrFrameHost = frameHost;
            m.gstrFrameURL = frameURL;
            ++listed;
        }
    }
    FrameCheck check;
    // The page's own address wins over its frames.
    check.pageListed = IsListedSite(program, host, url);
    if (check.pageListed) {
        m.gstrFrameHost = host;
        m.gstrFrameURL = url;
    }
    check.passed = m.gblnFrameSite || listed == count;
    if (!check.passed) WriteSiteStatus(program, url);
    return check;
}

}  // namespace

frmMainAct& MainForm(Program& program) {
    frmMainAct* form = program.mainForm();
    if (!form) vb::Raise(vb::kObjectVariableNotSet);
    return *form;
}

void TrapSiteError(Program& program, const vb::ErrorInfo& error) {
    ResetHighlight(program);
    LogMessage(program, error.description);
}

void WriteSiteStatus(Program& program, const std::u16string& url) {
    win::profile::WriteStringW(
        program.state.modMain.gstrDataFolder + std::u16string(kSiteStatusFile), u"CurrentSite",
        u"Site", url);
}

_clsSites& SiteList(Program& program) {
    auto& m = program.state.modMain;
    if (!m.gobjSites) {
        auto sites = CreateObject<_clsSites>(CLSID_clsSites);
        Check(sites->put_DataFolder(com::Bstr(m.gstrDataFolder).get()));
        const std::u16string key = ReadWriteINI::ReadIniValue(m.gstrDataFolder + u"\\Config.ini",
                                                              u"config", kSiteListKeyName, u"");
        Check(sites->put_SetPass(com::Bstr(key).get()));
        m.gobjSites = std::move(sites);
    }
    return *m.gobjSites;
}

bool LookUpHost(Program& program, const std::u16string& host) {
    _clsSites& sites = SiteList(program);
    Check(sites.put_SetURL(com::Bstr(host).get()));
    VARIANT_BOOL listed = VARIANT_FALSE;
    Check(sites.get_VerifyURL(&listed));
    return listed != VARIANT_FALSE;
}

bool TrapSiteListError(Program& program, const vb::ErrorInfo& error) {
    TrapSiteError(program, error);
    program.state.modMain.gobjSites = nullptr;
    return false;
}

void RestoreUserVoice(Program& program) {
    auto& m = program.state.modMain;
    frmMainAct& form = MainForm(program);
    frmMainActCalls::access_StopAll(program);
    IqlVoiceManager* voices = modSpeech::Required(program.state.frmMainAct.m_oVoices);
    Check(voices->put_VoiceById(m.glngUserVoiceID));
    Check(voices->put_Speed(form.sldSpeed->Value() * 10));
    m.glngVoiceID = m.glngUserVoiceID;
}

void HandleFallbackMark(Program& program) {
    auto& m = program.state.modMain;
    if (m.gstrFallbackMark != u"-1") return;
    m.gblnSpeechEnabled = true;
    m.gstrFallbackMark.clear();
}

bool ContainsNoCase(std::u16string_view text, std::u16string_view part) {
    return vb::LCase(text).find(vb::LCase(part)) != std::u16string::npos;
}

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
    WriteSiteStatus(program, url);
}

namespace {

// 1: the toolbar and the PDF monitor follow the previous check.
void FollowPreviousCheck(Program& program, win::HWND hwnd) {
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    if (m.gblnValidSite) {
        frmMainActCalls::ShowHideBar(program, f.ToolbarShowing);
        const auto window = static_cast<std::int32_t>(hwnd);
        if (!f.PDFInstalled && window != m.glngLastPdfHwnd) {
            m.glngLastPdfHwnd = window;
            if (IsFirefoxWindow(program, hwnd) == 0) BindPdfWatch(program, hwnd);
        }
    } else if (hwnd == 0 && m.gblnOverFirefox) {
        frmMainActCalls::ShowHideBar(program, false);
    }
}

struct PageAddress {
    std::u16string url;
    bool withFrames = false;
    // A Firefox page with no extension connected to read it, which therefore gave no address.
    bool unread = false;
};

// 3: Firefox's page, through its add-on or its accessibility; a new address stops the reading.
// 4: any other window's through the URL finder, read once for its address and frame count.
PageAddress AddressOfPage(Program& program, win::HWND hwnd) {
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    PageAddress page;
    if (m.gblnOverFirefox) {
        // The extension's navigation notice stopped the reading for its address already: the
        // text it sent after the notice is the new page's, and must not be stopped here again.
        bool announced = false;
        if (m.gblnFirefoxByAccessibility) {
            page.url = program.state.modHook.gstrFirefoxURL;
            if (!page.url.empty()) WriteCurrentSite(program);
        } else if (f.ReadingInFireFox) {
            page.url = MainURL(f.htmlctrlFF.get(), true);
            page.unread = page.url.empty() && !FirefoxReader(f.htmlctrlFF).bridgeConnected();
            announced = !page.url.empty() && page.url == f.mstrFirefoxNavigatedURL;
            WriteCurrentSite(program);
        } else {
            page.url = MainURL(f.HtmlctrlIE.get(), false);
            WriteCurrentSite(program);
        }
        if (!m.gstrLastURL.empty() && m.gstrLastURL != page.url && !announced)
            frmMainActCalls::access_StopAll(program);
        return page;
    }
    // One reading of the window gives both its address and its frames: a second one would only
    // read the same page again, a second each for a browser that does not answer.
    forms::HostedControl& finder = *MainForm(program).Linkscout;
    const com::Variant window(static_cast<std::int32_t>(hwnd));
    page.url = finder.Call(DISPID_Linkscout_getUrl, {window}).ToString();
    page.withFrames = finder.Call(DISPID_Linkscout_getNumUrls).ToLong() != 0;
    return page;
}

// 6: a window with frames. Only hosts the site list lacks are remembered: a listed host whose
// frames failed the check keeps its options for its other pages.
bool CheckPageWithFrames(Program& program, const std::u16string& host, const std::u16string& url) {
    auto& m = program.state.modMain;
    bool framesPass = false;
    if (host != m.gstrLastHost) {
        const FrameCheck check = CheckFramesOf(program, host, url);
        framesPass = check.passed;
        if (!check.passed && !check.pageListed) m.gstrLastHost = host;
    }
    m.gstrLastURL = url;
    if (framesPass) {
        if (!ValidateSite(program, m.gstrFrameHost, m.gstrFrameURL) && !m.gblnFrameSite &&
            SiteVoiceInForce(m)) {
            RestoreUserVoice(program);
            m.gblnSiteVoiceInUse = false;
        }
    } else if (SiteVoiceInForce(m)) {
        RestoreUserVoice(program);
        m.gblnSiteVoiceInUse = false;
        m.gblnFallbackVoiceInUse = false;
        HandleFallbackMark(program);
    }
    return MarkReadable(program);
}

}  // namespace

bool ValidBrowserURL(Program& program, win::HWND hwnd) {
    auto& m = program.state.modMain;
    bool result = false;
    vb::OnErrorGoTo(
        [&] {
            FollowPreviousCheck(program, hwnd);  // 1
            // 2: a drop-down list shows no page of its own.
            if (m.gblnOverBrowserCombo && m.gblnValidSite) {
                result = true;
                return;
            }
            const PageAddress page = AddressOfPage(program, hwnd);  // 3, 4
            // A Firefox page is read only through its extension: while none is connected, nothing
            // of the page can be read, and it is not shown as readable (the next check over
            // Firefox hides the toolbar).
            if (page.unread) {
                m.gblnValidSite = false;
                return;
            }
            const std::u16string host = HostFromURL(program, page.url);
            // 5 and 6: a page without a host, or the page checked last, is not checked again.
            if (vb::Trim(host).empty()) {
                result = MarkReadable(program);
                return;
            }
            if (page.url == m.gstrLastURL && m.gblnValidSite) {
                result = true;
                return;
            }
            // The address is remembered before the site's options are applied: the online PDF
            // question waits for the user inside them, and a check of the same page meanwhile
            // must find it checked instead of asking again.
            if (!page.withFrames) {
                m.gstrLastURL = page.url;
                ValidateSite(program, host, page.url);
                result = MarkReadable(program);
                return;
            }
            result = CheckPageWithFrames(program, host, page.url);  // 6
        },
        [&](const vb::ErrorInfo& error) { TrapSiteError(program, error); });
    return result;
}

bool CheckFrames(Program& program, const std::u16string& host, const std::u16string& url) {
    return CheckFramesOf(program, host, url).passed;
}

// The site list knows hosts only; the address is the caller's.
bool IsListedSite(Program& program, const std::u16string& host, const std::u16string& /*url*/) {
    auto& m = program.state.modMain;
    return vb::OnErrorGoTo(
        [&] {
            if (!LookUpHost(program, host)) return false;
            VARIANT_BOOL frames = VARIANT_FALSE;
            Check(m.gobjSites->get_DoFramesOnThisSite(&frames));
            if (frames != VARIANT_FALSE) m.gblnFrameSite = true;
            return true;
        },
        [&](const vb::ErrorInfo& error) { return TrapSiteListError(program, error); });
}

void ForgetSiteList(Program& program) {
    program.state.modMain.gobjSites = nullptr;
    program.state.modMain.gstrLastHost.clear();
}

}  // namespace vl::app::modMain
