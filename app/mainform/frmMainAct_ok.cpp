// The options dialog's OK: the controls applied to the program and the page readers, saved to
// settings.ini and TRSet.ini, and broadcast on the settings bus.
#include "app/mainform/frmMainAct.h"
#include "app/options/SettingsAccess.h"
#include "app/options/frmProns.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "interfaces/HtmlctrlIE.h"
#include "interfaces/ReaderWin.h"
#include "platform/com/invoke.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/message_queue.h"

namespace vl::app {

void frmMainAct::cmdOK_Click() {
    // A failing step ends OK there, with the dialog already hidden: nothing half-applied is saved.
    try {
        auto& state = program().state;
        auto& modMain = state.modMain;
        // An emptied link announcement becomes "link"; one the load put there stays as stored.
        if (txtHyper->Text().empty() && !(loaded_ && loaded_->hyperTextShown.empty()))
            txtHyper->Text(u"link");
        DisarmHover(modMain);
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
            HtmlctrlIE->PutProperty(::HtmlctrlIE::doHoverPaint,
                                    com::Variant(modMain.gblnHighlight));

        // Nothing from here to the stop takes a message: the dialog is gone, so the user may
        // press Play at once, and a Play let in by a pump here would be cut off by the stop
        // below, or lose its text reader window to the one made anew.
        WriteMiscSet();
        if (settings::Ticked(*chkTextRead)) WriteTRSet();
        // A new reader window takes the options just written; releasing the old one closes it.
        state.frmMainAct.TRW.reset();
        if (settings::Ticked(*chkTextRead))
            state.frmMainAct.TRW = CreateObject<IDispatch>(CLSID_clsShowForm);

        if (prons_ && prons_->IsLoaded()) prons_->Unload();
        program().UnloadMessageWindows();
        recorded::StopAll(program());
        win::DoEvents();
        BroadcastSettings(cmbVoices->Text());
        if (!IsOn(*chkShowIcon)) modHook::RestoreCursors(program());
        modMain.glngVoiceBeforeFallback = 0;
    } catch (...) {
        ShowMessage(program(), u"cmdok " + vb::CurrentErrorInfo().description);
    }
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

// One write of the settings object: a member that fails is reported and skipped; the others are
// still saved.
struct frmMainAct::MiscSetWrite {
    Program& program;
    _clsMiscSet* to;
    const std::optional<LoadedValues>& loaded;

    template <class Body>
    void Member(Body&& body) {
        try {
            body();
        } catch (...) {
            LogMessage(program, u"WriteMiscSet " + vb::CurrentErrorInfo().description);
        }
    }
    void YesNo(HRESULT (_clsMiscSet::*let)(VARIANT_BOOL), forms::CheckBox& box) {
        Member([&] { settings::WriteYesNo(to, let, IsOn(box)); });
    }
    // A control still showing what the fill put there gives back the stored value, which it may
    // not be able to hold (a slider's range, the text box's length, a voice not installed).
    template <class Shown, class Position, class Stored>
    Stored Kept(Shown shown, Position LoadedValues::*position, Stored stored,
                Stored LoadedValues::*value) const {
        return loaded && shown == (*loaded).*position ? (*loaded).*value : stored;
    }
};

namespace {

std::u16string Trimmed(std::u16string_view text) {
    return std::u16string(vb::Trim(text));
}

}  // namespace

void frmMainAct::WriteMiscSet() {
    auto& state = program().state;
    auto& modMain = state.modMain;
    if (cmbReaderWin->ListIndex() >= 0) modMain.gblnTRSingle = cmbReaderWin->ListIndex() == 1;
    _clsMiscSet* to = state.frmMainAct.clsConfig.get();
    if (!to) return;
    MiscSetWrite write{.program = program(), .to = to, .loaded = loaded_};
    WriteGeneralOptions(write);
    WriteLinkAndHotKeyOptions(write);
    WriteMaskAndMp3Options(write);
    WriteToolbarOptions(write);
    write.Member([&] { Check(to->WriteToSettings()); });
}

void frmMainAct::WriteGeneralOptions(MiscSetWrite& write) {
    _clsMiscSet* to = write.to;
    write.Member(
        [&] { settings::WriteText(to, &_clsMiscSet::put_AltKey, txtHotKeyAssign(0).Text()); });
    write.YesNo(&_clsMiscSet::put_AlwaysStart, *chkAlwaysStart);
    write.YesNo(&_clsMiscSet::put_Auto, *chkSpeech);
    write.YesNo(&_clsMiscSet::put_Continue, *chkContRead);
    write.Member([&] { Check(to->put_HighBack(cpBack->Value())); });
    write.Member([&] {
        settings::WriteText(to, &_clsMiscSet::put_DataFolder,
                            program().state.modMain.gstrDataFolder);
    });
    write.Member([&] { Check(to->put_HighFore(cpFore->Value())); });
    write.YesNo(&_clsMiscSet::put_Highlight, *chkHighlight);
    write.YesNo(&_clsMiscSet::put_Selection, *chkSelection);
    write.YesNo(&_clsMiscSet::put_ShowIcons, *chkShowIcon);
    write.Member([&] {
        Check(to->put_Speed(write.Kept(sldSpeed->Value(), &LoadedValues::speedPosition,
                                       sldSpeed->Value() * 10, &LoadedValues::speed)));
    });
    write.YesNo(&_clsMiscSet::put_TextReader, *chkTextRead);
    write.YesNo(&_clsMiscSet::put_Update, *chkUpdateSite);
    write.YesNo(&_clsMiscSet::put_UseCTRL, *chkUseCtl);
    write.YesNo(&_clsMiscSet::put_UseVoice, *chkUse);
    write.Member([&] {
        settings::WriteText(to, &_clsMiscSet::put_VoiceID,
                            write.Kept(cmbVoices->Text(), &LoadedValues::voiceShown,
                                       Trimmed(cmbVoices->Text()), &LoadedValues::voiceID));
    });
}

void frmMainAct::WriteLinkAndHotKeyOptions(MiscSetWrite& write) {
    _clsMiscSet* to = write.to;
    write.YesNo(&_clsMiscSet::put_Identify, *chkIdentify);
    write.YesNo(&_clsMiscSet::put_Advanced, *chkAdvanced);
    write.YesNo(&_clsMiscSet::put_DialogSmall, *chkSmaller);
    write.YesNo(&_clsMiscSet::put_ReadBrowse, *chkReadBrowse);
    write.Member([&] {
        settings::WriteText(to, &_clsMiscSet::put_HyperText,
                            write.Kept(txtHyper->Text(), &LoadedValues::hyperTextShown,
                                       Trimmed(txtHyper->Text()), &LoadedValues::hyperText));
    });
    write.YesNo(&_clsMiscSet::put_UseHotKey, *chkHotkey);
    write.Member([&] { Check(to->put_HotKeyCode(program().state.modMain.gintHotKeyCode)); });
}

void frmMainAct::WriteMaskAndMp3Options(MiscSetWrite& write) {
    _clsMiscSet* to = write.to;
    write.Member(
        [&] { settings::WriteYesNo(to, &_clsMiscSet::put_MaskUnderline, rdShadeover->Value()); });
    write.Member([&] { Check(to->put_MaskColor(clrShadeover->Value())); });
    write.Member([&] {
        Check(to->put_MaskOpacity(write.Kept(sdrOpacity->Value(), &LoadedValues::opacityPosition,
                                             static_cast<std::int16_t>(sdrOpacity->Value()),
                                             &LoadedValues::opacity)));
    });
    write.Member([&] {
        Check(to->put_MaskUnderlineThickness(write.Kept(
            sdrUnderline->Value(), &LoadedValues::thicknessPosition,
            static_cast<std::int16_t>(sdrUnderline->Value()), &LoadedValues::thickness)));
    });
    write.Member([&] {
        settings::WriteYesNo(to, &_clsMiscSet::put_WholePageMP3,
                             program().state.frmMainAct.gblnWholePageMP3.ToLong() != 0);
    });
}

void frmMainAct::WriteToolbarOptions(MiscSetWrite& write) {
    auto& f = program().state.frmMainAct;
    _clsMiscSet* to = write.to;
    // The user closed the toolbar last: the stored switch stays as it is.
    if (!f.blnMinimizeClickedLast)
        write.Member([&] {
            settings::WriteText(to, &_clsMiscSet::put_ShowBar,
                                f.ToolbarShowing ? u"True" : u"False");
        });
    write.Member([&] { Check(to->put_ToolbarX(CallToolbar(u"GetX").ToLong())); });
    write.Member([&] { Check(to->put_ToolbarY(CallToolbar(u"GetY").ToLong())); });
}

void frmMainAct::WriteTRSet() {
    // The reader window's file: what the dialog does not show is read back and kept.
    auto reader = CreateObject<_clsTRSet>(CLSID_clsTRSet);
    settings::WriteText(reader.get(), &_clsTRSet::put_DataFolder,
                        program().state.modMain.gstrDataFolder);
    com::Variant ignored;
    Check(reader->GetTRSet(&ignored));
    settings::WriteText(reader.get(), &_clsTRSet::put_TRFName, m_FontName);
    Check(reader->put_TRFSize(m_FontSize));
    settings::WriteYesNo(reader.get(), &_clsTRSet::put_TRFBold, m_FontBold);
    settings::WriteYesNo(reader.get(), &_clsTRSet::put_TRFItalic, m_FontItalic);
    settings::WriteYesNo(reader.get(), &_clsTRSet::put_TRFUnderline, m_FontUnderline);
    settings::WriteYesNo(reader.get(), &_clsTRSet::put_TRFStrikethru, m_FontStrikethru);
    Check(reader->put_TRFloat(VARIANT_FALSE));
    settings::WriteYesNo(reader.get(), &_clsTRSet::put_TRSingle,
                         program().state.modMain.gblnTRSingle);
    Check(reader->WriteTRSet(&ignored));
}

bool frmMainAct::IsOn(forms::CheckBox& box) {
    return box.Value() != forms::CheckBox::kUnchecked;
}

}  // namespace vl::app
