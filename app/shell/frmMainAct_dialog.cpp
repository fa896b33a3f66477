// The options dialog's procedures that the rest of the program calls, as stand-ins until the
// dialog itself is built: the settings load into the controls and OK back out of them and the
// pronunciation editor's opening. (The tabs, the layout and the alternative keypress are
// app/options.)
//
// The load applies the settings once through OK, which rewrites settings.ini and TRSet.ini from
// the controls; so every stored value goes back as it came unless the user changed its control.
// Where a control cannot hold every stored value (the speed slider keeps tens only, the link text
// box keeps 30 characters, the voice list may lack the stored voice) OK writes the stored value
// while the control still shows what the load put there.
#include <algorithm>

#include "app/shell/ComCalls.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/LaterParts.h"
#include "app/shell/Program.h"
#include "app/shell/frmMainAct.h"
#include "app/shell/frmProns.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/ReaderWin.h"
#include "platform/com/bstr.h"
#include "platform/com/invoke.h"
#include "platform/win/files.h"
#include "platform/win/message_queue.h"

namespace vl::app {
namespace {

template <class I, class T>
T ReadSetting(I* object, HRESULT (I::*get)(T*)) {
    T value{};
    Check((object->*get)(&value));
    return value;
}

template <class I>
std::u16string ReadText(I* object, HRESULT (I::*get)(BSTR*)) {
    com::Bstr value;
    Check((object->*get)(value.put()));
    return std::u16string(value.view());
}

template <class I>
bool ReadYesNo(I* object, HRESULT (I::*get)(VARIANT_BOOL*)) {
    return ReadSetting(object, get) != VARIANT_FALSE;
}

template <class I>
void WriteText(I* object, HRESULT (I::*let)(BSTR), std::u16string_view text) {
    com::Bstr value(text);
    Check((object->*let)(value.get()));
}

template <class I>
void WriteYesNo(I* object, HRESULT (I::*let)(VARIANT_BOOL), bool on) {
    Check((object->*let)(on ? VARIANT_TRUE : VARIANT_FALSE));
}

bool Ticked(forms::CheckBox& box) {
    return box.Value() == forms::CheckBox::kChecked;
}

void Tick(forms::CheckBox& box, bool on) {
    box.Value(on ? forms::CheckBox::kChecked : forms::CheckBox::kUnchecked);
}

// The check boxes that hold one yes/no option each, with the option's members.
struct YesNoOption {
    std::u16string_view box;
    HRESULT (_clsMiscSet::*get)(VARIANT_BOOL*);
    HRESULT (_clsMiscSet::*let)(VARIANT_BOOL);
};
constexpr std::array<YesNoOption, 16> kYesNoOptions{{
    {u"chkAlwaysStart", &_clsMiscSet::get_AlwaysStart, &_clsMiscSet::put_AlwaysStart},
    {u"chkSpeech", &_clsMiscSet::get_Auto, &_clsMiscSet::put_Auto},
    {u"chkContRead", &_clsMiscSet::get_Continue, &_clsMiscSet::put_Continue},
    {u"chkHighlight", &_clsMiscSet::get_Highlight, &_clsMiscSet::put_Highlight},
    {u"chkShowIcon", &_clsMiscSet::get_ShowIcons, &_clsMiscSet::put_ShowIcons},
    {u"chkTextRead", &_clsMiscSet::get_TextReader, &_clsMiscSet::put_TextReader},
    {u"chkUpdateSite", &_clsMiscSet::get_Update, &_clsMiscSet::put_Update},
    {u"chkUse", &_clsMiscSet::get_UseVoice, &_clsMiscSet::put_UseVoice},
    {u"chkUseCtl", &_clsMiscSet::get_UseCTRL, &_clsMiscSet::put_UseCTRL},
    {u"chkSelection", &_clsMiscSet::get_Selection, &_clsMiscSet::put_Selection},
    {u"chkIdentify", &_clsMiscSet::get_Identify, &_clsMiscSet::put_Identify},
    {u"chkReadBrowse", &_clsMiscSet::get_ReadBrowse, &_clsMiscSet::put_ReadBrowse},
    {u"chkAdvanced", &_clsMiscSet::get_Advanced, &_clsMiscSet::put_Advanced},
    {u"chkSmaller", &_clsMiscSet::get_DialogSmall, &_clsMiscSet::put_DialogSmall},
    {u"chkMP3", &_clsMiscSet::get_WholePageMP3, &_clsMiscSet::put_WholePageMP3},
    {u"chkHotkey", &_clsMiscSet::get_UseHotKey, &_clsMiscSet::put_UseHotKey},
}};

// The reader-window mode list's entries when no localised texts are given.
constexpr std::u16string_view kTickerMode = u"Ticker";
constexpr std::u16string_view kSingleWordMode = u"Single word";

}  // namespace

void frmMainAct::SetDefaultTRFont() {
    m_FontName = u"MS Sans Serif";
    m_FontSize = 8;
    m_FontBold = m_FontItalic = m_FontUnderline = m_FontStrikethru = false;
}

void frmMainAct::LoadSettings() {
    auto& state = program().state;
    auto settings = CreateObject<_clsMiscSet>(CLSID_clsMiscSet);
    state.frmMainAct.clsConfig = settings;
    WriteText(settings.get(), &_clsMiscSet::put_DataFolder, state.modMain.gstrDataFolder);
    com::Variant ignored;
    Check(settings->GetMisc(&ignored));
    ShowSettings(settings);
}

void frmMainAct::LoadDefaultSettings() {
    auto& state = program().state;
    // The secure-page notice shows again after a reset.
    win::files::DeleteFile(state.modMain.gstrDataFolder + u"\\ShowPopup.ini");
    auto defaults = CreateObject<_clsMiscSet>(CLSID_clsMiscSet);
    WriteText(defaults.get(), &_clsMiscSet::put_DataFolder, state.modMain.gstrDataFolder);
    WriteYesNo(defaults.get(), &_clsMiscSet::put_Defaults, true);
    com::Variant ignored;
    Check(defaults->GetMisc(&ignored));
    ShowSettings(defaults);
}

void frmMainAct::ShowSettings(const com::ComPtr<_clsMiscSet>& settings) {
    auto& state = program().state;
    LoadedValues loaded;
    loaded.speed = ReadSetting(settings.get(), &_clsMiscSet::get_Speed);
    loaded.speedPosition = std::clamp(loaded.speed / 10, sldSpeed->Min(), sldSpeed->Max());
    sldSpeed->Value(loaded.speedPosition);

    for (const YesNoOption& option : kYesNoOptions) {
        auto* box = dynamic_cast<forms::CheckBox*>(FindControl(option.box));
        Tick(*box, ReadYesNo(settings.get(), option.get));
    }
    cpFore->Value(ReadSetting(settings.get(), &_clsMiscSet::get_HighFore));
    cpBack->Value(ReadSetting(settings.get(), &_clsMiscSet::get_HighBack));
    txtHotKeyAssign(0).Text(ReadText(settings.get(), &_clsMiscSet::get_AltKey));
    loaded.hyperText = ReadText(settings.get(), &_clsMiscSet::get_HyperText);
    txtHyper->Text(loaded.hyperText);
    loaded.hyperTextShown = txtHyper->Text();
    state.modMain.gintHotKeyCode = ReadSetting(settings.get(), &_clsMiscSet::get_HotKeyCode);

    // The voice list, filled by the speech set-up, shows the stored voice when it has it.
    loaded.voiceID = ReadText(settings.get(), &_clsMiscSet::get_VoiceID);
    if (cmbVoices->ListCount() > 2 && cmbVoices->Text() != loaded.voiceID) {
        int found = 1;
        for (int i = 0; i < cmbVoices->ListCount(); ++i)
            if (cmbVoices->List(i) == loaded.voiceID) found = i;
        cmbVoices->ListIndex(found);
    }
    loaded.voiceShown = cmbVoices->Text();

    com::Bstr locale;
    Check(settings->GetLocale(locale.put()));
    state.frmMainAct.Locale = std::u16string(locale.view());
    loaded_ = std::move(loaded);
    ApplyHotKeySettings();
}

void frmMainAct::LoadTRSettings() {
    auto& modMain = program().state.modMain;
    cmbReaderWin->Clear();
    cmbReaderWin->AddItem(kTickerMode);
    cmbReaderWin->AddItem(kSingleWordMode);

    auto settings = CreateObject<_clsTRSet>(CLSID_clsTRSet);
    WriteText(settings.get(), &_clsTRSet::put_DataFolder, modMain.gstrDataFolder);
    com::Variant ignored;
    Check(settings->GetTRSet(&ignored));
    m_FontName = ReadText(settings.get(), &_clsTRSet::get_TRFName);
    m_FontSize = ReadSetting(settings.get(), &_clsTRSet::get_TRFSize);
    m_FontBold = ReadYesNo(settings.get(), &_clsTRSet::get_TRFBold);
    m_FontItalic = ReadYesNo(settings.get(), &_clsTRSet::get_TRFItalic);
    m_FontUnderline = ReadYesNo(settings.get(), &_clsTRSet::get_TRFUnderline);
    m_FontStrikethru = ReadYesNo(settings.get(), &_clsTRSet::get_TRFStrikethru);
    modMain.gblnTRSingle = ReadYesNo(settings.get(), &_clsTRSet::get_TRSingle);
    cmbReaderWin->ListIndex(modMain.gblnTRSingle ? 1 : 0);
}

void frmMainAct::cmdOK_Click() {
    auto& state = program().state;
    auto& modMain = state.modMain;
    // An emptied link announcement becomes "link"; one the load put there stays as stored.
    if (txtHyper->Text().empty() && !(loaded_ && loaded_->hyperTextShown.empty()))
        txtHyper->Text(u"link");
    modMain.gblnHoverArmed = false;
    Hide();

    const std::u16string fore = modMain::ColourToHex(cpFore->Value());
    const std::u16string back = modMain::ColourToHex(cpBack->Value());
    HtmlctrlIE->PutProperty(::HtmlctrlIE::bgColor, com::Variant(back));
    HtmlctrlIE->PutProperty(::HtmlctrlIE::fgColor, com::Variant(fore));
    HtmlctrlIE->PutProperty(::HtmlctrlIE::hoverColor, com::Variant(back));
    SetFirefoxReader(u"BgColor", com::Variant(back));
    SetFirefoxReader(u"FgColor", com::Variant(fore));

    modMain.gblnReadOptions = IsOn(*chkReadBrowse);
    modMain.gblnSpeechEnabled = IsOn(*chkSpeech);
    modMain.gblnContRead = IsOn(*chkContRead);
    state.frmMainAct.gblnWholePageMP3 = com::Variant(LONG{IsOn(*chkMP3) ? 1 : 0});
    modMain.gblnHighlight = IsOn(*chkHighlight);
    modMain.gblnIdentifyLinks = IsOn(*chkIdentify);
    modMain.gblnSpeakSelections = IsOn(*chkSelection);
    HtmlctrlIE->PutProperty(::HtmlctrlIE::hyperlinks,
                            com::Variant(LONG{IsOn(*chkIdentify) ? 1 : 0}));
    SetFirefoxReader(u"SendOptions", {});
    if (modMain.gblnSpeakSelections) modMain.gblnSpeechEnabled = false;
    // Hover painting follows the highlight option only while sentences are read on.
    if (modMain.gblnContRead)
        HtmlctrlIE->PutProperty(::HtmlctrlIE::doHoverPaint, com::Variant(modMain.gblnHighlight));
    win::DoEvents();

    WriteMiscSet();
    if (Ticked(*chkTextRead)) WriteTRSet();
    // A new reader window takes the options just written; releasing the old one closes it.
    state.frmMainAct.TRW.reset();
    if (Ticked(*chkTextRead)) state.frmMainAct.TRW = CreateObject<IDispatch>(CLSID_clsShowForm);

    if (prons_ && prons_->IsLoaded()) prons_->Unload();
    program().UnloadMessageWindows();
    later::StopAll(program());
    win::DoEvents();
    BroadcastSettings(cmbVoices->Text());
    if (!IsOn(*chkShowIcon)) modHook::RestoreCursors(program());
    modMain.glngVoiceBeforeFallback = 0;
}

void frmMainAct::SetFirefoxReader(std::u16string_view member, com::Variant value) {
    IDispatch* reader = program().state.frmMainAct.htmlctrlFF.get();
    if (!reader) return;
    DISPID id = 0;
    if (FAILED(com::GetDispId(reader, member, id))) return;
    // Errors of the Firefox reader do not stop OK.
    if (value.type() == VT_EMPTY)
        com::CallMethod(reader, id);
    else
        com::PutProperty(reader, id, std::move(value));
}

void frmMainAct::WriteMiscSet() {
    auto& state = program().state;
    auto& modMain = state.modMain;
    if (cmbReaderWin->ListIndex() >= 0) modMain.gblnTRSingle = cmbReaderWin->ListIndex() == 1;
    if (!state.frmMainAct.clsConfig || !loaded_) return;
    _clsMiscSet* settings = state.frmMainAct.clsConfig.get();
    const LoadedValues& loaded = *loaded_;
    const bool speedKept = sldSpeed->Value() == loaded.speedPosition;
    Check(settings->put_Speed(speedKept ? loaded.speed : sldSpeed->Value() * 10));
    for (const YesNoOption& option : kYesNoOptions) {
        auto* box = dynamic_cast<forms::CheckBox*>(FindControl(option.box));
        WriteYesNo(settings, option.let, Ticked(*box));
    }
    Check(settings->put_HighFore(cpFore->Value()));
    Check(settings->put_HighBack(cpBack->Value()));
    WriteText(settings, &_clsMiscSet::put_AltKey, txtHotKeyAssign(0).Text());
    const bool hyperKept = txtHyper->Text() == loaded.hyperTextShown;
    WriteText(settings, &_clsMiscSet::put_HyperText,
              hyperKept ? loaded.hyperText : txtHyper->Text());
    Check(settings->put_HotKeyCode(modMain.gintHotKeyCode));
    const bool voiceKept = cmbVoices->Text() == loaded.voiceShown;
    WriteText(settings, &_clsMiscSet::put_VoiceID, voiceKept ? loaded.voiceID : cmbVoices->Text());
    Check(settings->WriteToSettings());
}

void frmMainAct::WriteTRSet() {
    // The reader window's file: what the dialog does not show is read back and kept.
    auto reader = CreateObject<_clsTRSet>(CLSID_clsTRSet);
    WriteText(reader.get(), &_clsTRSet::put_DataFolder, program().state.modMain.gstrDataFolder);
    com::Variant ignored;
    Check(reader->GetTRSet(&ignored));
    WriteText(reader.get(), &_clsTRSet::put_TRFName, m_FontName);
    Check(reader->put_TRFSize(m_FontSize));
    WriteYesNo(reader.get(), &_clsTRSet::put_TRFBold, m_FontBold);
    WriteYesNo(reader.get(), &_clsTRSet::put_TRFItalic, m_FontItalic);
    WriteYesNo(reader.get(), &_clsTRSet::put_TRFUnderline, m_FontUnderline);
    WriteYesNo(reader.get(), &_clsTRSet::put_TRFStrikethru, m_FontStrikethru);
    WriteYesNo(reader.get(), &_clsTRSet::put_TRSingle, program().state.modMain.gblnTRSingle);
    Check(reader->WriteTRSet(&ignored));
}

bool frmMainAct::IsOn(forms::CheckBox& box) {
    return box.Value() != forms::CheckBox::kUnchecked;
}

frmProns& frmMainAct::PronunciationEditor() {
    if (!prons_) {
        prons_ = forms::New<frmProns>();
        prons_->SetProgram(program());
    }
    return *prons_;
}

void frmMainAct::cmdProns_Click() {
    program().state.modMain.gblnPronsOpen = true;
    LocaliseProns();
    PronunciationEditor().Show(forms::kModeless);
}

}  // namespace vl::app
