// The floating toolbar's commands: hover reading or speak-selections mode, the toolbar hiding
// itself (or handing over a tooltip to be spoken), the options dialog, the toolbar's closing
// position, and showing or hiding the toolbar for the page in front.
#include <memory>
#include <string>

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/reading/FirefoxReader.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Debug.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/RecordedSteps.h"
#include "interfaces/ReaderWin.h"
#include "interfaces/prjToolbar.h"
#include "platform/com/event_connection.h"
#include "platform/com/object.h"
#include "platform/forms/hosted_control.h"
#include "platform/win/message_queue.h"
#include "platform/win/profile.h"

namespace vl::app {
namespace {

// The toolbar's events, handed to the main form while it lives.
class ToolbarEvents final : public com::Object<com::EventSink<__clsToolbar>> {
public:
    ToolbarEvents(Program& program, std::weak_ptr<forms::Form> form)
        : program_(program), form_(std::move(form)) {}
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT*) override {
        const auto form = std::static_pointer_cast<frmMainAct>(form_.lock());
        if (!form) return S_OK;
        forms::EventArguments args(params);
        const auto arg = [&](int index) {
            return index < args.size() ? args.Value(index) : com::Variant();
        };
        switch (id) {
            case DISPID_clsToolbar_ShowSettings:
                return ContainedCall(program_, u"VLToolbar_ShowSettings",
                                     [&] { form->VLToolbar_ShowSettings(); });
            case DISPID_clsToolbar_Translate:
                return ContainedCall(program_, u"VLToolbar_Translate",
                                     [&] { form->VLToolbar_Translate(); });
            case DISPID_clsToolbar_DictionaryLookup:
                return ContainedCall(program_, u"VLToolbar_DictionaryLookup",
                                     [&] { form->VLToolbar_DictionaryLookup(); });
            case DISPID_clsToolbar_HoverOn:
                return ContainedCall(program_, u"VLToolbar_HoverOn",
                                     [&] { form->VLToolbar_HoverOn(arg(0).ToBool()); });
            case DISPID_clsToolbar_Play:
                return ContainedCall(program_, u"VLToolbar_Play", [&] { form->VLToolbar_Play(); });
            case DISPID_clsToolbar_MP3:
                return ContainedCall(program_, u"VLToolbar_MP3", [&] { form->VLToolbar_MP3(); });
            case DISPID_clsToolbar_Hide:
                return ContainedCall(program_, u"VLToolbar_Hide", [&] { form->VLToolbar_Hide(); });
            case DISPID_clsToolbar_ClosingPosition:
                return ContainedCall(program_, u"VLToolbar_ClosingPosition", [&] {
                    form->VLToolbar_ClosingPosition(arg(0).ToLong(), arg(1).ToLong());
                });
            default:
                return S_OK;
        }
    }

private:
    Program& program_;
    std::weak_ptr<forms::Form> form_;
};

// Hide, ShowSettings and ClosingPosition have no trap of their own in the design: a failing
// settings object or toolbar ends the command here, logged, and never reaches the toolbar.
template <class Body>
void LoggedCommand(Program& program, std::u16string_view where, Body&& body) {
    vb::OnErrorGoTo(std::forward<Body>(body), [&](const vb::ErrorInfo& error) {
        Debug::WriteLog(program, DescribeError(where, error));
    });
}

void ShowHideBarOf(Program& program, bool show) {
    vb::OnErrorGoTo(
        [&] {
            IDispatch* toolbar = program.state.frmMainAct.VLToolbar.get();
            if (!toolbar) vb::Raise(vb::kObjectVariableNotSet);
            if (!show) {
                CallByName(toolbar, u"HideMask");
                CallByName(toolbar, u"HideBar");
            } else if (program.state.modMain.gblnValidSite) {
                CallByName(toolbar, u"showBar");
            }
        },
        [&](const vb::ErrorInfo& error) {
            Debug::WriteLog(program, DescribeError(u"ShowHideBar", error));
        });
}

}  // namespace

namespace frmMainActCalls {
void ShowHideBar(Program& program, bool show) {
    ShowHideBarOf(program, show);
}
}  // namespace frmMainActCalls

void frmMainAct::ShowHideBar(bool show) {
    ShowHideBarOf(program(), show);
}

void frmMainAct::AdviseToolbarEvents() {
    IDispatch* toolbar = program().state.frmMainAct.VLToolbar.get();
    if (!toolbar) vb::Raise(vb::kObjectVariableNotSet);
    // The toolbar holds the sink for as long as it lives; the sink holds the form weakly.
    auto events = com::EventConnection::Connect(
        toolbar, IID___clsToolbar, com::Make<ToolbarEvents>(program(), weak_from_this()).get());
    if (!events) RaiseFailure(events.error());
    events->KeepForSourceLife();
}

void frmMainAct::VLToolbar_HoverOn(bool State) {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    LogAndGoOn(program(), u"VL Hover On Error - ", [&] {
        recorded::StopAll(program());
        // The text reader window is made anew for the mode before anything below takes a
        // message: a Play the user presses meanwhile runs inside this handling and gives its words
        // to the window, which must outlast the handling's own later steps.
        f.TRW.reset();
        if (chkTextRead->Value() == forms::CheckBox::kChecked)
            f.TRW = CreateObject<IDispatch>(CLSID_clsShowForm);
        _clsMiscSet* config = f.clsConfig.get();
        const auto watchSelections = [&](bool on) {
            auto controller =
                CreateObject<IqlCommunicationController>(CLSID_qlCommunicationController);
            f.mobjController = controller;
            Check(controller->QueryInterface(IID_IqlCommunicationController2,
                                             f.mobjController2.put_void()));
            // Sent four times, each pumped through, so that every receiver hears it.
            for (int i = 0; i < 4; ++i) {
                Check(controller->put_WatchSelections(on ? VARIANT_TRUE : VARIANT_FALSE));
                win::DoEvents();
            }
        };
        if (State) {
            chkSpeech->Value(forms::CheckBox::kChecked);
            chkSelection->Value(forms::CheckBox::kUnchecked);
            chkSelection->Enabled(true);
            chkReadBrowse->Enabled(true);
            m.gblnReadOptions = chkReadBrowse->Value() == forms::CheckBox::kChecked;
            m.gblnSpeakSelections = false;
            if (!config) vb::Raise(vb::kObjectVariableNotSet);
            Check(config->put_Selection(VARIANT_FALSE));
            m.gblnSpeechEnabled = true;
            frmMainActCalls::ShowHideMP3Button(program(), false);
            watchSelections(false);
        } else {
            StopSpeech();
            chkSpeech->Value(forms::CheckBox::kChecked);
            win::DoEvents();
            chkSelection->Value(forms::CheckBox::kChecked);
            chkSelection->Enabled(false);
            m.gblnSpeakSelections = true;
            if (!config) vb::Raise(vb::kObjectVariableNotSet);
            Check(config->put_Selection(VARIANT_TRUE));
            m.gblnSpeechEnabled = false;
            frmMainActCalls::ShowHideMP3Button(program(), !f.m_bln_SecureSite);
            watchSelections(true);
        }
        Check(config->WriteToSettings());
        if (f.ReadingInFireFox) CallByName(f.htmlctrlFF.get(), u"SendOptions");
        DisarmHover(m);
        if (!m.gblnFirefoxByAccessibility && m.gblnOverFirefox && f.htmlctrlFF)
            CallByName(f.htmlctrlFF.get(), u"resethover");
        if (f.m_bln_SecureSite) frmMainActCalls::ShowHideMP3Button(program(), false);
    });
}

void frmMainAct::VLToolbar_Hide() {
    auto& m = program().state.modMain;
    auto& f = program().state.frmMainAct;
    LoggedCommand(program(), u"VLToolbar_Hide", [&] {
        const std::u16string file = m.gstrDataFolder + u"\\RivedoRodaVudu.ini";
        // The toolbar's hand-over: a buffer of 250 characters keeps at most 249 of them.
        constexpr std::size_t kBufferChars = 250;
        std::u16string text =
            win::profile::GetStringW(file, u"ScreenRead", u"Text", u"", kBufferChars);
        if (text.empty()) {
            DisarmHover(m);
            f.ToolbarShowing = false;
            f.blnMinimizeClickedLast = true;
            return;
        }
        f.mstrScreenReadText = std::move(text);
        // Left in the file, the text would make the user's next Hide a tooltip too.
        if (!win::profile::WriteStringW(file, u"ScreenRead", u"Text", u""))
            vb::Raise(vb::kPathFileAccessError);
    });
}

void frmMainAct::VLToolbar_ShowSettings() {
    LoggedCommand(program(), u"VLToolbar_ShowSettings", [&] {
        DisarmHover(program().state.modMain);
        recorded::StopAll(program());
        ShowDialog();
        Refresh();
    });
}

void frmMainAct::VLToolbar_ClosingPosition(std::int32_t X, std::int32_t Y) {
    LoggedCommand(program(), u"VLToolbar_ClosingPosition", [&] {
        _clsMiscSet* config = program().state.frmMainAct.clsConfig.get();
        if (!config) vb::Raise(vb::kObjectVariableNotSet);
        Check(config->put_ToolbarX(X));
        Check(config->put_ToolbarY(Y));
    });
}

}  // namespace vl::app
