// The options of a listed site: its id, its voice, its frames, its reading rules, the local voice
// of secure pages, the online PDF reader, and the screen-read list.
#include <string>

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/ReadWriteINI.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/modMain_browser.h"
#include "app/shell/modMain_site.h"
#include "app/shell/modMain_siteparts.h"
#include "app/shell/modSpeech.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/convert.h"

namespace vl::app::modMain {
namespace {

std::u16string Decimal(std::int32_t value) {
    return text::FromUtf8(std::to_string(value));
}

bool IsSecure(const std::u16string& url) {
    return ContainsNoCase(url, u"https:");
}

bool SitesMayChooseVoices(Program& program) {
    return MainForm(program).chkUse->Value() == forms::CheckBox::kChecked;
}

// Selects a voice named by a site at the user's speed; false when the voice manager refused it.
// Errors are skipped: they only decide whether the switch is recorded.
bool TrySiteVoice(Program& program, std::int32_t voice, bool stopReading) {
    vb::ResumeNext next;
    bool ok = true;
    if (stopReading) ok = next([&] { frmMainActCalls::access_StopAll(program); }) && ok;
    ok = next([&] {
             Check(modSpeech::Required(program.state.frmMainAct.m_oVoices)->put_VoiceById(voice));
         }) &&
         ok;
    ok = next([&] {
             Check(modSpeech::Required(program.state.frmMainAct.m_oVoices)
                       ->put_Speed(MainForm(program).sldSpeed->Value() * 10));
         }) &&
         ok;
    return ok;
}

// The voice manager lists a voice with this id.
bool VoiceInstalled(IqlVoiceManager& voices, std::int32_t id) {
    com::Variant list;
    Check(voices.get_Voices(&list));
    if (list.vt != (VT_ARRAY | VT_DISPATCH)) return false;
    const auto array = com::SafeArray::CopyOf(list.parray);
    for (LONG i = array.LowerBound(); i <= array.UpperBound(); ++i) {
        com::Variant element;
        Check(array.Get(i, element));
        com::ComPtr<IqlVoice> voice;
        if (element.vt != VT_DISPATCH || !element.pdispVal ||
            FAILED(element.pdispVal->QueryInterface(IID_IqlVoice, voice.put_void())))
            continue;
        LONG voiceId = 0;
        Check(voice->get_Id(&voiceId));
        if (voiceId == id) return true;
    }
    return false;
}

// A secure page while a speech-server voice speaks: a local voice from fallback.ini takes over,
// or speech goes off when there is none; the notice says so.
void UseFallbackVoice(Program& program) {
    auto& m = program.state.modMain;
    IqlVoiceManager& voices = *modSpeech::Required(program.state.frmMainAct.m_oVoices);
    com::ComPtr<IqlVoice> current;
    Check(voices.VoiceDetailsById(m.glngVoiceID, current.put()));
    com::Bstr type;
    if (current) Check(current->get_VoiceType(type.put()));
    if (!(type == std::u16string_view(u"qlSpeechServer"))) return;

    m.glngUserVoiceID = m.glngVoiceID;
    m.gblnFallbackVoiceInUse = true;
    frmMainActCalls::access_StopAll(program);
    m.gstrFallbackMark = ReadWriteINI::ReadIniValue(
        m.gstrDataFolder + std::u16string(kFallbackFile), u"FallbackVoices", Decimal(m.glngVoiceID),
        kDefaultFallbackVoice);
    const std::int32_t fallback = vb::CLng(m.gstrFallbackMark);
    if (fallback == -1) {
        m.gblnSpeechEnabled = false;
    } else if (VoiceInstalled(voices, fallback)) {
        Check(voices.put_VoiceById(fallback));
        Check(voices.put_Speed(MainForm(program).sldSpeed->Value() * 10));
        m.glngVoiceID = fallback;
    } else {
        m.gstrFallbackMark = u"-1";
        m.gblnSpeechEnabled = false;
    }
    MainForm(program).AddPopup();
}

// On Windows 8, a PDF address of a plain page may be opened in the online PDF reader. The
// question waits for the user while timers run; while it is open no second one is asked, and a
// page is asked about once per visit: the focus tick and the hover reader's pass both check the
// page they meet (the pass after forgetting the address it last checked), and the answer the
// user gave stands until another page comes to the front (frmMainAct::FocusTick).
void OfferOnlinePDF(Program& program, const std::u16string& url) {
    auto& m = program.state.modMain;
    if (!m.gblnWindows8 || !m.gblnOnlinePDF || !url.ends_with(u".pdf") || IsSecure(url)) return;
    if (m.gblnOnlinePDFAsking || url == m.gstrPDFAskedURL) return;
    m.gstrPDFAskedURL = url;
    const auto& strings = program.state.frmMainAct.strings;
    int answer = 0;
    {
        const ScopedFlag asking(m.gblnOnlinePDFAsking);
        answer = desktop::ShowMessageBox(
            strings[10], desktop::kYesNo | desktop::kQuestion | desktop::kSystemModal, strings[11]);
    }
    if (answer != desktop::kYes) return;
    std::u16string address = url;
    OpenOnlinePDF(program, address);
}

}  // namespace

bool ValidateSite(Program& program, const std::u16string& host, const std::u16string& url) {
    auto& m = program.state.modMain;
    auto& f = program.state.frmMainAct;
    if (host == m.gstrLastHost) return true;
    return vb::OnErrorGoTo(
        [&] {
            if (!LookUpHost(program, host)) {
                m.gstrLastHost = host;
                return true;
            }
            // The listed site's row, read before anything that may run messages: a check in
            // between would look up another host, or release the list when it fails.
            _clsSites& sites = *m.gobjSites;
            com::Bstr id;
            VARIANT_BOOL frames = VARIANT_FALSE, rules = VARIANT_FALSE;
            LONG voice = 0;
            Check(sites.get_GetID(id.put()));
            Check(sites.get_DoFramesOnThisSite(&frames));
            Check(sites.get_SiteVoiceID(&voice));
            Check(sites.get_DoGranOnThisSite(&rules));

            // Leaving a site voice or fallback voice: not for a secure page, which keeps its
            // fallback.
            if ((m.gblnSiteVoiceInUse || m.gblnFallbackVoiceInUse) && !IsSecure(url)) {
                RestoreUserVoice(program);
                m.gblnSiteVoiceInUse = false;
                m.gblnFallbackVoiceInUse = false;
                HandleFallbackMark(program);
            }
            m.gblnFrameSite = false;
            m.glngSiteID = vb::CLng(id.view());
            if (f.clsPdfEye) LetByName(f.clsPdfEye.get(), u"SiteID", com::Variant(m.glngSiteID));
            m.gblnFrameSite = frames != VARIANT_FALSE;
            if (voice != 0 && SitesMayChooseVoices(program) && voice != m.glngUserVoiceID &&
                TrySiteVoice(program, voice, /*stopReading=*/true)) {
                m.gblnSiteVoiceInUse = true;
                m.glngUserVoiceID = m.glngVoiceID;
                m.glngVoiceID = voice;
            }

            recorded::ShowHideMP3Button(program, true);
            f.m_bln_SecureSite = false;
            OfferOnlinePDF(program, url);
            if (IsSecure(url)) {
                recorded::ShowHideMP3Button(program, false);
                f.m_bln_SecureSite = true;
                UseFallbackVoice(program);
            }

            bool result = true;
            if (rules != VARIANT_FALSE && !CheckGranRules(program, m.glngSiteID, url))
                result = m.gblnPeerSpeaking;
            WriteSiteStatus(program, url);
            return result;
        },
        [&](const vb::ErrorInfo& error) { return TrapSiteListError(program, error); });
}

bool CheckGranRules(Program& program, std::int32_t siteID, const std::u16string& url) {
    auto& m = program.state.modMain;
    return vb::OnErrorGoTo(
        [&] {
            auto gran = CreateObject<_clsGran>(CLSID_clsGran);
            Check(gran->put_DataFolder(com::Bstr(m.gstrDataFolder).get()));
            Check(gran->put_URLPath(com::Bstr(url).get()));
            Check(gran->put_SetID(com::Bstr(Decimal(siteID)).get()));
            VARIANT_BOOL admitted = VARIANT_FALSE;
            Check(gran->GranRules(&admitted));
            LONG voice = 0;
            Check(gran->get_SetVoice(&voice));
            // The rule's voice speaks from the next request on: nothing is stopped, and the
            // voice in use stays recorded as it was.
            if (voice != 0 && SitesMayChooseVoices(program) &&
                TrySiteVoice(program, voice, /*stopReading=*/false)) {
                m.gblnSiteVoiceInUse = true;
                m.glngUserVoiceID = m.glngVoiceID;
            }
            return admitted != VARIANT_FALSE;
        },
        [&](const vb::ErrorInfo& error) {
            TrapSiteError(program, error);
            return false;
        });
}

bool CheckSRSite(Program& program, std::int32_t siteID) {
    return vb::OnErrorGoTo(
        [&] {
            auto list = CreateObject<_clsSRSites>(CLSID_clsSRSites);
            Check(list->put_DataFolder(com::Bstr(program.state.modMain.gstrDataFolder).get()));
            Check(list->put_GetID(com::Bstr(Decimal(siteID)).get()));
            VARIANT_BOOL listed = VARIANT_FALSE;
            Check(list->get_CheckSR(&listed));
            return listed != VARIANT_FALSE;
        },
        [&](const vb::ErrorInfo& error) {
            TrapSiteError(program, error);
            return false;
        });
}

void OpenOnlinePDF(Program& program, std::u16string& url) {
    const auto& f = program.state.frmMainAct;
    url = f.mstrPDFViewerURL + u"?file=" + f.mstrPDFProxyURL + u"?url=" + URLEncode(url) +
          u"&locale=" + f.Locale + u"&reformat=1" + u"&Referrer=VL" + u"&SiteID=" +
          Decimal(program.state.modMain.glngSiteID);
    OpenURL(program, MainForm(program), url);
}

}  // namespace vl::app::modMain
