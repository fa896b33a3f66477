// The toolbar's Dictionary and Translate buttons: the selected word of the window in front goes to
// the dictionary look-up window or the translation window. In the PDF reader the reading plug-in
// takes the selection itself, asked over the settings bus.
#include <string_view>

#include "app/mainform/frmMainAct.h"
#include "app/reading/ActiveReader.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Debug.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/frmVLMessage.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "interfaces/Dictionary.h"
#include "interfaces/Translator.h"
#include "platform/com/bstr.h"
#include "platform/forms/form.h"
#include "platform/vb/strings.h"

namespace vl::app {
namespace {

// The message window with a caption of its own, shown without waiting.
void ShowLookupMessage(Program& program, const std::u16string& caption,
                       const std::u16string& text) {
    program.MessageWindow().ShowText(caption, text);
}

// A trapped error leaves only the shared message text behind; open message windows close.
void KeepTrappedError(Program& program, std::u16string_view label, const vb::ErrorInfo& error) {
    program.state.modMain.gstrMessage = std::u16string(label) + error.description;
    modMain::HasMessage(program);
}

std::u16string ConfigText(_clsMiscSet* config, HRESULT (_clsMiscSet::*get)(BSTR*)) {
    if (!config) vb::Raise(vb::kObjectRequired);
    com::Bstr value;
    Check((config->*get)(value.put()));
    return value.str();
}

}  // namespace

void frmMainAct::VLToolbar_DictionaryLookup() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    if (FirefoxReadByAccessibility(m)) return;
    // A failing dictionary or page reader ends the look-up here, logged, not the program.
    vb::OnErrorGoTo(
        [&] {
            StopAllThenFocusTick();
            if (!f.mobjDictionary)
                f.mobjDictionary = CreateObject<IDispatch>(CLSID_clsDictionaryClass);
            const std::u16string word = GetSelection(u"Dictionary");
            if (word.empty()) return;
            // The word goes as it was selected: the dictionary window encodes it where it
            // builds the address.
            CallByName(
                f.mobjDictionary.get(), u"DoLookup",
                {com::Variant(ConfigText(f.clsConfig.get(), &_clsMiscSet::get_DictionaryURL)),
                 com::Variant(word), com::Variant(static_cast<LONG>(m.glngSiteID)),
                 com::Variant(f.Locale)});
        },
        [&](const vb::ErrorInfo& error) {
            Debug::WriteLog(program(), DescribeError(u"VLToolbar_DictionaryLookup", error));
        });
}

void frmMainAct::VLToolbar_Translate() {
    auto& m = program().state.modMain;
    vb::OnErrorGoTo(
        [&] {
            DisarmHover(m);
            if (FirefoxReadByAccessibility(m)) return;
            StopAllThenFocusTick();
            const std::u16string word = GetSelection(u"Translator");
            if (!word.empty()) Translate(word);
        },
        [&](const vb::ErrorInfo& error) { KeepTrappedError(program(), u"Translator", error); });
}

void frmMainAct::Translate(std::u16string_view text) {
    auto& f = program().state.frmMainAct;
    vb::OnErrorGoTo(
        [&] {
            if (!f.Trans) f.Trans = CreateObject<IDispatch>(CLSID_TranslatorClass);
            _clsMiscSet* config = f.clsConfig.get();
            if (!config) vb::Raise(vb::kObjectRequired);
            com::Variant ignored;
            Check(config->GetMisc(&ignored));
            // The translator takes the source list for both language lists and uses neither.
            const std::u16string languages =
                ConfigText(config, &_clsMiscSet::get_TranslateFromVoiceList);
            CallByName(f.Trans.get(), u"doLookup",
                       {com::Variant(text),
                        com::Variant(ConfigText(config, &_clsMiscSet::get_TranslateFrom)),
                        com::Variant(ConfigText(config, &_clsMiscSet::get_TranslateTo)),
                        com::Variant(u"000000"), com::Variant(u"FFFFFF"), com::Variant(languages),
                        com::Variant(languages),
                        com::Variant(ConfigText(config, &_clsMiscSet::get_TranslateURL))});
        },
        [&](const vb::ErrorInfo& error) {
            program().state.modMain.gstrMessage = error.description;
        });
}

std::u16string frmMainAct::GetSelection(std::u16string_view caller) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    const auto& texts = f.strings;
    const bool dictionary = caller == u"Dictionary";
    return vb::OnErrorGoTo(
        [&]() -> std::u16string {
            const win::HWND front = f.mhwndForeground;
            if (modMain::IsPDFWindow(program(), front) != 0) {
                // The PDF reading plug-in looks the word up itself.
                if (!f.mobjController2) vb::Raise(vb::kObjectRequired);
                if (dictionary)
                    Check(f.mobjController2->DoDictionaryLookup());
                else if (caller == u"Translator")
                    Check(f.mobjController2->DoTranslate());
                return u"";
            }
            std::u16string s;
            if (const win::HWND document = modMain::GetIEServerWindow(program(), front)) {
                // The control reads the selection of a document window, not of the browser's
                // frame that is in front.
                HtmlctrlReader page(f.HtmlctrlIE);
                page.getSpeechText();
                s = vb::Trim(page.getSelection(document));
            } else if (modMain::IsFirefoxWindow(program(), front) != 0) {
                if (m.gblnFirefoxByAccessibility) return u"";
                FirefoxReader page(f.htmlctrlFF);
                page.startFromHwnd(front);
                s = vb::Trim(page.getSelection(front));
            } else {
                // Neither browser: an Office selection, unless the selection hook is armed for a
                // browser page.
                if (m.glngSelectionKind != SelectionKind::BrowserPage) {
                    m.gstrOfficeText.clear();
                    modMain::GetOfficeSelection(program());
                }
                if (!m.gstrOfficeText.empty()) return m.gstrOfficeText;
                ShowLookupMessage(program(), texts[9], texts[8]);
                return u"";
            }
            // Only single words are looked up.
            if (s.find(u' ') != std::u16string::npos) {
                ShowLookupMessage(program(), texts[2], texts[5]);
                return u"";
            }
            if (!s.empty()) return s;
            // Nothing selected on the page: a Word or Excel selection shown in the browser.
            m.gstrOfficeText.clear();
            modMain::GetOfficeSelection(program());
            if (m.gstrOfficeText.empty()) {
                ShowLookupMessage(program(), texts[7], texts[6]);
                return u"";
            }
            return dictionary ? m.gstrOfficeText : u"";
        },
        [&](const vb::ErrorInfo& error) -> std::u16string {
            KeepTrappedError(program(), u"Get Selection", error);
            return u"";
        });
}

bool frmMainAct::IsDictShowing() {
    return FindVisibleWindowByTitle(program().state.frmMainAct.mstrDictionaryWindowTitle +
                                    u"    ") != 0;
}

bool frmMainAct::IsPDFShowing() {
    return FindWindowByTitle(program().state.frmMainAct.PDFInternalName) != 0;
}

win::HWND frmMainAct::GetTransHwnd() {
    IDispatch* translator = program().state.frmMainAct.Trans.get();
    return translator ? static_cast<win::HWND>(CallByName(translator, u"GetWindowHwnd").ToLong())
                      : 0;
}

std::u16string frmMainAct::StripPunctuation(std::u16string_view text) {
    static constexpr std::u16string_view kPunctuation = u",)(:;!`\"£$%^&*_{}[]'#~\\/|@.<>?¬+-=";
    std::u16string kept;
    for (const char16_t c : text)
        if (kPunctuation.find(c) == std::u16string_view::npos) kept += c;
    return kept;
}

}  // namespace vl::app
