/*
 * Shows a notice with a download link and asks for the program's end once the user dismisses it.
 * Design supplies built-in English texts, which Form_Load replaces with those of the texts file,
 * along with the link's target. OK, or closing the shown window, leads to EndProgram, which only
 * sets blnUnload and hides the notice; the main form's tick does the unloading. Pointer and focus
 * events together decide whether the link is underlined.
 */
#include "app/shell/frmWindows8Notify.h"

#include "app/shell/App.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/ReadWriteINI.h"
#include "platform/base/colour.h"
#include "platform/forms/keys.h"
#include "platform/win/shell_execute.h"

namespace vl::app {
namespace {

constexpr OLE_COLOR kButtonFaceColour = colour::kSystemColourFlag | colour::COLOR_BTNFACE;
constexpr int kArrowPointer = 1;
constexpr int kShowNormal = 1;

}  // namespace

void frmWindows8Notify::Design() {
    Caption(u"Vocaline");
    BorderStyle(forms::kBorderFixedSingle);
    KeyPreview(true);  // to see Esc while none of the controls has the focus

    auto& label = Add<forms::Label>(u"lblMessage", {120, 120, 3492, 852});
    label.Caption(
        u"This version of Vocaline is for Windows 8 and above. Please use the following link to "
        u"download a version of Vocaline for your system.  ");
    label.WordWrap(true);
    label.MouseMove = [this](int, int, double, double) { PointerOffTheLink(); };

    auto& link = Add<forms::TextBox>(u"txtVocalineDownload", {120, 960, 1932, 312});
    link.Locked(true);
    link.BorderStyle(0);
    link.BackColor(kButtonFaceColour);
    link.ForeColor(kLinkColour);
    link.SetFont({.Name = u"MS Sans Serif", .Size = 12});
    link.Text(u"Get Vocaline");
    link.Click = [this] { OpenLink(); };
    link.KeyPress = [this](int& keyAscii) {
        if (keyAscii == forms::vbKeyEscape)
            EndProgram();
        else
            OpenLink();
        // The key is used up in both branches, so the text box does not process it as well.
        keyAscii = 0;
    };
    link.MouseMove = [this](int, int, double, double) {
        txtVocalineDownload->MousePointer(kArrowPointer);
        Underline(true);
    };
    link.GotFocus = [this] {
        // The focus it gets when the notice first shows does not underline it.
        if (std::exchange(linkFocusedBefore_, true)) Underline(true);
    };
    link.LostFocus = [this] {
        Underline(false);
        // The colour changes when the focus leaves, whether or not the link was opened.
        txtVocalineDownload->ForeColor(kVisitedLinkColour);
    };

    auto& ok = Add<forms::CommandButton>(u"btnOk", {2760, 960, 732, 372});
    ok.Caption(u"OK");
    ok.Default(true);
    ok.Click = [this] { EndProgram(); };
}

void frmWindows8Notify::Form_Load() {
    Contained(program(), u"frmWindows8Notify Form_Load", [&] {
        SizeClientArea(kDesignedWidth, kDesignedHeight);
        CenterOnScreen();
        // The two parts are joined as they are, so a path separator has to come from one of them.
        const std::u16string file = App::Path() + std::u16string(kTextsFile);
        const auto text = [&](std::u16string_view key) {
            return ReadWriteINI::ReadIniValue(file, kTextsSection, key, u"X");
        };
        btnOk->Caption(text(u"OkCaption"));
        lblMessage->Caption(text(u"Message"));
        txtVocalineDownload->Text(text(u"LinkText"));
        link_ = text(u"Link");
        Caption(text(u"Title"));
        // Reset on each load: the first focus finds false and leaves the link plain, the second
        // finds true and underlines it.
        linkFocusedBefore_ = false;
        Underline(false);
    });
}

// EndProgram hides the notice, so a later close finds it not visible and does not ask again. The
// cancel argument is left alone, so the unload goes on.
void frmWindows8Notify::Form_QueryUnload(int& /*cancel*/, int unloadMode) {
    // Closed by the user while shown: the program ends. Unloaded by code (the main form's own
    // unload): nothing more to do.
    if (unloadMode != forms::kFormCode && Visible()) EndProgram();
}

void frmWindows8Notify::Form_KeyPress(int& keyAscii) {
    // While a control has the focus, Esc is left to that control; the link's own KeyPress handles
    // it.
    if (keyAscii == forms::vbKeyEscape && !ActiveControl()) {
        keyAscii = 0;
        EndProgram();
    }
}

void frmWindows8Notify::Form_MouseMove(int, int, double, double) {
    PointerOffTheLink();
}

void frmWindows8Notify::PointerOffTheLink() {
    // A focused link keeps its underline when the pointer moves away, until LostFocus removes it.
    if (ActiveControl() != &*txtVocalineDownload) Underline(false);
}

void frmWindows8Notify::OpenLink() {
    Contained(program(), u"txtVocalineDownload",
              [&] { win::ShellExecute(hWnd(), u"open", link_, u"", u"", kShowNormal); });
}

void frmWindows8Notify::EndProgram() {
    Contained(program(), u"frmWindows8Notify", [&] {
        // The flag is set before hiding, so the request stands even if Hide fails.
        program().state.frmMainAct.blnUnload = true;
        Hide();
    });
}

void frmWindows8Notify::Underline(bool on) {
    auto font = txtVocalineDownload->GetFont();
    // Mouse moves call this repeatedly, so an unchanged font is not set again.
    if (font.Underline == on) return;
    font.Underline = on;
    txtVocalineDownload->SetFont(font);
}

}  // namespace vl::app
