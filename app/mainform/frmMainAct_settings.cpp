// The options dialog's fill: the stored settings (or the shipped defaults) into the controls and
// the toolbar, and the text reader window's options into the mode list and the font members.
//
// Putting a value into a check box, option button, list or slider raises its click, so the
// dependent controls and live previews follow the fill as they follow the user.
//
// The load applies the settings once through OK, which rewrites settings.ini from the controls;
// so every stored value goes back as it came unless the user changed its control. Where a control
// cannot hold every stored value (the sliders keep their range, the link text box keeps 30
// characters, the voice list may lack the stored voice) OK writes the stored value while the
// control still shows what the fill put there.
#include <algorithm>

#include "app/mainform/frmMainAct.h"
#include "app/options/SettingsAccess.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modLocale.h"
#include "app/shell/modMain.h"
#include "platform/vb/error.h"
#include "platform/win/files.h"

namespace vl::app {
namespace {

using settings::Read;
using settings::ReadText;
using settings::ReadYesNo;
using settings::Tick;
using settings::WriteText;
using settings::WriteYesNo;

// The check boxes that show one yes/no setting each, in the order the fill puts them in.
struct YesNoBox {
    forms::Ref<forms::CheckBox> frmMainAct::*box;
    HRESULT (_clsMiscSet::*get)(VARIANT_BOOL*);
};
const YesNoBox kFirstBoxes[] = {
    {&frmMainAct::chkAlwaysStart, &_clsMiscSet::get_AlwaysStart},
    {&frmMainAct::chkSpeech, &_clsMiscSet::get_Auto},
};
const YesNoBox kMiddleBoxes[] = {
    {&frmMainAct::chkContRead, &_clsMiscSet::get_Continue},
    {&frmMainAct::chkHighlight, &_clsMiscSet::get_Highlight},
    {&frmMainAct::chkShowIcon, &_clsMiscSet::get_ShowIcons},
    {&frmMainAct::chkTextRead, &_clsMiscSet::get_TextReader},
    {&frmMainAct::chkUpdateSite, &_clsMiscSet::get_Update},
    {&frmMainAct::chkUse, &_clsMiscSet::get_UseVoice},
    {&frmMainAct::chkUseCtl, &_clsMiscSet::get_UseCTRL},
};
const YesNoBox kLastBoxes[] = {
    {&frmMainAct::chkSelection, &_clsMiscSet::get_Selection},
    {&frmMainAct::chkIdentify, &_clsMiscSet::get_Identify},
    {&frmMainAct::chkReadBrowse, &_clsMiscSet::get_ReadBrowse},
    {&frmMainAct::chkAdvanced, &_clsMiscSet::get_Advanced},
    {&frmMainAct::chkSmaller, &_clsMiscSet::get_DialogSmall},
    {&frmMainAct::chkMP3, &_clsMiscSet::get_WholePageMP3},
};

// The reader-window mode list's entries when no localised texts are given.
constexpr std::u16string_view kTickerMode = u"Text Ticker";
constexpr std::u16string_view kSingleWordMode = u"Single Word Display";

com::Variant Flag(bool on) {
    return com::Variant(on);
}

}  // namespace

void frmMainAct::SetDefaultTRFont() {
    m_FontName = u"MS Sans Serif";
    m_FontSize = 8;
    m_FontBold = m_FontItalic = m_FontUnderline = m_FontStrikethru = false;
}

com::Variant frmMainAct::CallToolbar(std::u16string_view member, std::vector<com::Variant> args) {
    IDispatch* toolbar = program().state.frmMainAct.VLToolbar.get();
    if (!toolbar) vb::Raise(vb::kObjectVariableNotSet);
    return CallByName(toolbar, member, std::move(args));
}

void frmMainAct::LoadSettings() {
    auto& state = program().state;
    auto stored = CreateObject<_clsMiscSet>(CLSID_clsMiscSet);
    state.frmMainAct.clsConfig = stored;
    WriteText(stored.get(), &_clsMiscSet::put_DataFolder, state.modMain.gstrDataFolder);
    com::Variant ignored;
    Check(stored->GetMisc(&ignored));
    FillControls(stored.get(), false);
}

void frmMainAct::LoadDefaultSettings() {
    auto& state = program().state;
    auto defaults = CreateObject<_clsMiscSet>(CLSID_clsMiscSet);
    WriteText(defaults.get(), &_clsMiscSet::put_DataFolder, state.modMain.gstrDataFolder);
    WriteYesNo(defaults.get(), &_clsMiscSet::put_Defaults, true);
    com::Variant ignored;
    Check(defaults->GetMisc(&ignored));
    FillControls(defaults.get(), true);
    try {
        auto reader = CreateObject<_clsTRSet>(CLSID_clsTRSet);
        WriteText(reader.get(), &_clsTRSet::put_DataFolder, state.modMain.gstrDataFolder);
        WriteYesNo(reader.get(), &_clsTRSet::put_Defaults, true);
        Check(reader->GetTRSet(&ignored));
        ShowReaderSettings(reader.get());
    } catch (...) {
        LogMessage(program(), DescribeError(u"LoadDefaultSettings", vb::CurrentErrorInfo()));
    }
    // Every pop-up notice the user turned off may show again.
    win::files::DeleteFile(state.modMain.gstrDataFolder + u"\\ShowPopup.ini");
}

// One fill of the controls: where its values come from, which fill it is, what it loaded, and
// its trap: a failing step is reported and the fill goes on; it leaves the voice as it is.
struct frmMainAct::SettingsFill {
    Program& program;
    _clsMiscSet* from;
    bool defaults;
    bool reloading;  // Cancel's reload of the stored settings: the toolbar is left as it is
    LoadedValues loaded{};

    template <class Body>
    void Step(Body&& body) {
        try {
            body();
        } catch (...) {
            LogMessage(program, DescribeError(defaults ? u"LoadDefaultSettings" : u"LoadSettings",
                                              vb::CurrentErrorInfo()));
        }
    }
};

void frmMainAct::FillControls(_clsMiscSet* from, bool defaults) {
    SettingsFill fill{.program = program(),
                      .from = from,
                      .defaults = defaults,
                      .reloading = !defaults && mblnReloading};
    FillSpeed(fill);
    FillBoxesAndColours(fill);
    if (!defaults) FillHyperText(fill);
    FillMask(fill);
    FillToolbar(fill);
    if (defaults) FillHyperText(fill);
    FillVoice(fill);
    FillHotKey(fill);
    if (!defaults) FillDependentControls(fill);
    if (!fill.reloading) FillHover(fill);
    if (!defaults) {
        mblnReloading = false;
        fill.loaded.hyperTextShown = txtHyper->Text();
        loaded_ = std::move(fill.loaded);
    } else if (loaded_) {
        // The defaults are new values: OK writes what the controls show.
        loaded_.reset();
    }
}

void frmMainAct::FillSpeed(SettingsFill& fill) {
    fill.Step([&] {
        auto& loaded = fill.loaded;
        loaded.speed = Read(fill.from, &_clsMiscSet::get_Speed);
        loaded.speedPosition = std::clamp(loaded.speed / 10, sldSpeed->Min(), sldSpeed->Max());
        sldSpeed->Value(loaded.speedPosition);
        if (IqlVoiceManager* voices = program().state.frmMainAct.m_oVoices.get())
            Check(voices->put_Speed(fill.defaults ? loaded.speed : sldSpeed->Value() * 10));
    });
}

void frmMainAct::FillBoxesAndColours(SettingsFill& fill) {
    _clsMiscSet* from = fill.from;
    const auto boxes = [&](const auto& table) {
        for (const YesNoBox& entry : table)
            fill.Step([&] { Tick(*(this->*entry.box), ReadYesNo(from, entry.get)); });
    };
    boxes(kFirstBoxes);
    fill.Step([&] { cpFore->Value(Read(from, &_clsMiscSet::get_HighFore)); });
    fill.Step([&] { cpBack->Value(Read(from, &_clsMiscSet::get_HighBack)); });
    fill.Step([&] { chktrfont->BackColor(static_cast<OLE_COLOR>(cpBack->Value())); });
    fill.Step([&] { chktrfont->ForeColor(static_cast<OLE_COLOR>(cpFore->Value())); });
    boxes(kMiddleBoxes);
    fill.Step([&] { txtHotKeyAssign(0).Text(ReadText(from, &_clsMiscSet::get_AltKey)); });
    boxes(kLastBoxes);
}

void frmMainAct::FillHyperText(SettingsFill& fill) {
    fill.Step([&] {
        fill.loaded.hyperText = ReadText(fill.from, &_clsMiscSet::get_HyperText);
        txtHyper->Text(fill.loaded.hyperText);
    });
}

void frmMainAct::FillMask(SettingsFill& fill) {
    _clsMiscSet* from = fill.from;
    auto& loaded = fill.loaded;
    fill.Step([&] {
        const bool mask = ReadYesNo(from, &_clsMiscSet::get_MaskUnderline);
        rdShadeover->Value(mask);
        if (!mask) rdMouseUnderline->Value(true);
    });
    fill.Step([&] { clrShadeover->Value(Read(from, &_clsMiscSet::get_MaskColor)); });
    fill.Step([&] {
        loaded.opacity = Read(from, &_clsMiscSet::get_MaskOpacity);
        sdrOpacity->Value(std::clamp<int>(loaded.opacity, sdrOpacity->Min(), sdrOpacity->Max()));
        loaded.opacityPosition = sdrOpacity->Value();
    });
    fill.Step([&] {
        loaded.thickness = Read(from, &_clsMiscSet::get_MaskUnderlineThickness);
        sdrUnderline->Value(
            std::clamp<int>(loaded.thickness, sdrUnderline->Min(), sdrUnderline->Max()));
        loaded.thicknessPosition = sdrUnderline->Value();
    });
}

void frmMainAct::FillToolbar(SettingsFill& fill) {
    auto& state = program().state;
    _clsMiscSet* from = fill.from;
    fill.Step([&] {
        CallToolbar(u"SetShowDict", {Flag(ReadYesNo(from, &_clsMiscSet::get_DictionaryOn))});
    });
    fill.Step([&] {
        CallToolbar(u"SetShowTrans", {Flag(ReadYesNo(from, &_clsMiscSet::get_TranslatorOn))});
    });
    fill.Step([&] {
        state.frmMainAct.ToolbarShowing = ReadText(from, &_clsMiscSet::get_ShowBar) == u"True";
    });
    if (!fill.reloading) {
        fill.Step([&] {
            CallToolbar(u"SetPosition", {com::Variant(Read(from, &_clsMiscSet::get_ToolbarX)),
                                         com::Variant(Read(from, &_clsMiscSet::get_ToolbarY))});
        });
        fill.Step([&] {
            CallToolbar(u"SetMaskProperties",
                        {com::Variant(Read(from, &_clsMiscSet::get_MaskOpacity)),
                         com::Variant(Read(from, &_clsMiscSet::get_MaskColor)),
                         com::Variant(Read(from, &_clsMiscSet::get_MaskUnderlineThickness)),
                         Flag(ReadYesNo(from, &_clsMiscSet::get_MaskUnderline))});
        });
        fill.Step([&] { CallToolbar(u"SetShow", {Flag(false)}); });
        if (fill.defaults) fill.Step([&] { CallToolbar(u"HideBar"); });
        fill.Step([&] {
            std::vector<com::Variant> tips;
            for (int i = 12; i <= 19; ++i)
                tips.emplace_back(state.frmMainAct.strings[i]);
            CallToolbar(u"SetTooltipStrings", std::move(tips));
        });
    }
    if (!fill.defaults && state.modMain.gblnUnloading) fill.Step([&] { CallToolbar(u"HideMask"); });
}

// The voice the speech set-up chose stays unless the list holds the stored one.
void frmMainAct::FillVoice(SettingsFill& fill) {
    auto& loaded = fill.loaded;
    fill.Step([&] {
        loaded.voiceID = ReadText(fill.from, &_clsMiscSet::get_VoiceID);
        if (cmbVoices->Text() == loaded.voiceID) return;
        for (int i = 0; i < cmbVoices->ListCount(); ++i)
            if (cmbVoices->List(i) == loaded.voiceID) return cmbVoices->ListIndex(i);
        if (!loaded.voiceID.empty())  // no voice stored yet: nothing to report
            LogMessage(program(), u"LoadSettings: voice not installed: " + loaded.voiceID);
    });
    loaded.voiceShown = cmbVoices->Text();
}

void frmMainAct::FillHotKey(SettingsFill& fill) {
    fill.Step([&] { Tick(*chkHotkey, ReadYesNo(fill.from, &_clsMiscSet::get_UseHotKey)); });
    // A reset takes the default key code with the default key text, so that OK saves a pair
    // that agrees.
    fill.Step([&] {
        program().state.modMain.gintHotKeyCode = Read(fill.from, &_clsMiscSet::get_HotKeyCode);
    });
}

void frmMainAct::FillDependentControls(SettingsFill& fill) {
    auto& state = program().state;
    _clsMiscSet* from = fill.from;
    fill.Step([&] {
        const bool identify = settings::Ticked(*chkIdentify);
        FindControl(u"chkHyperlink")->Enabled(identify);
        txtHyper->Enabled(identify);
        if (settings::Ticked(*chkSpeech)) {
            chkSelection->Enabled(true);
            chkReadBrowse->Enabled(true);
        } else {
            chkSelection->Enabled(false);
        }
        const bool hotKey = settings::Ticked(*chkHotkey);
        FindControl(u"chkAlt")->Enabled(hotKey);
        txtHotKeyAssign(0).Enabled(hotKey);
    });
    fill.Step([&] {
        com::Bstr locale;
        Check(from->GetLocale(locale.put()));
        state.frmMainAct.Locale = std::u16string(locale.view());
    });
    fill.Step([&] { ApplyHotKeySettings(); });
    // These three run whether or not the fill changed their boxes.
    fill.Step([&] { chkAdvanced_Click(); });
    fill.Step([&] { chkHighlight_Click(); });
    fill.Step([&] { chkIdentify_Click(); });
    fill.Step([&] {
        state.modMain.gblnOnlinePDF = ReadYesNo(from, &_clsMiscSet::get_OnlinePDF);
        state.frmMainAct.mstrPDFViewerURL = ReadText(from, &_clsMiscSet::get_PDFViewerURL);
        state.frmMainAct.mstrPDFProxyURL = ReadText(from, &_clsMiscSet::get_PDFProxyURL);
    });
}

void frmMainAct::FillHover(SettingsFill& fill) {
    fill.Step([&] {
        if (ReadYesNo(fill.from, &_clsMiscSet::get_Auto))
            CallToolbar(u"SetHover", {Flag(!ReadYesNo(fill.from, &_clsMiscSet::get_Selection))});
    });
    if (!fill.defaults) fill.Step([&] { CallToolbar(u"HideBar"); });
}

void frmMainAct::LoadTRSettings() {
    auto& modMain = program().state.modMain;
    try {
        auto reader = CreateObject<_clsTRSet>(CLSID_clsTRSet);
        const std::u16string ticker =
            modLocale::LocalisedText(program(), u"DropDown", u"WindowType1");
        const std::u16string single =
            modLocale::LocalisedText(program(), u"DropDown", u"WindowType2");
        if (!ticker.empty() && !single.empty()) {
            cmbReaderWin->Clear();
            cmbReaderWin->AddItem(ticker);
            cmbReaderWin->AddItem(single);
        } else {
            cmbReaderWin->AddItem(kTickerMode);
            cmbReaderWin->AddItem(kSingleWordMode);
        }
        cmbReaderWin->ListIndex(0);
        WriteText(reader.get(), &_clsTRSet::put_DataFolder, modMain.gstrDataFolder);
        com::Variant ignored;
        Check(reader->GetTRSet(&ignored));
        ShowReaderSettings(reader.get());
        const bool on = settings::Ticked(*chkTextRead);
        for (std::u16string_view name : {u"chkWindow", u"cmbReaderWin", u"cmdTRFont"})
            FindControl(name)->Enabled(on);
    } catch (...) {
        modMain::ResetHighlight(program());
        ShowMessage(program(), vb::CurrentErrorInfo().description);
    }
}

void frmMainAct::ShowReaderSettings(_clsTRSet* reader) {
    auto& modMain = program().state.modMain;
    modMain.gblnTRSingle = ReadYesNo(reader, &_clsTRSet::get_TRSingle);
    cmbReaderWin->ListIndex(modMain.gblnTRSingle ? 1 : 0);
    m_FontBold = ReadYesNo(reader, &_clsTRSet::get_TRFBold);
    m_FontItalic = ReadYesNo(reader, &_clsTRSet::get_TRFItalic);
    m_FontName = ReadText(reader, &_clsTRSet::get_TRFName);
    m_FontSize = Read(reader, &_clsTRSet::get_TRFSize);
    m_FontUnderline = ReadYesNo(reader, &_clsTRSet::get_TRFUnderline);
    m_FontStrikethru = ReadYesNo(reader, &_clsTRSet::get_TRFStrikethru);
}

}  // namespace vl::app
