/*
 * Shows the shared message text in a window that fits itself to that text. Design makes the
 * controls; Form_Load then reads modMain.gstrMessage, lays the window out and notes in emptyText_
 * whether there was any text. ShowMessage relies on that note, so it looks at it only after Load.
 * ShowText loads the same way, then puts its own caption and text over the shared ones.
 */
#include "app/shell/frmVLMessage.h"

#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "platform/base/colour.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen_object.h"

namespace vl::app {
namespace {

constexpr OLE_COLOR kButtonFace = colour::kSystemColourFlag | colour::COLOR_BTNFACE;
constexpr int kCentred = 2;

}  // namespace

void frmVLMessage::ShowMessage() {
    Load();
    if (IsLoaded() && !emptyText_) Show(forms::kModeless);
}

void frmVLMessage::ShowText(std::u16string_view caption, std::u16string_view text, bool show) {
    // Load has to come first: Form_Load writes the shared message into the box and would otherwise
    // replace the caller's text.
    Load();
    Caption(std::u16string(caption));
    txtVLMessage->Text(std::u16string(text));
    if (show) Show(forms::kModeless);
}

void frmVLMessage::Design() {
    Caption(u"Vocaline");
    BorderStyle(forms::kBorderFixedSingle);
    ControlBox(true);
    KeyPreview(true);

    auto& text = Add<forms::TextBox>(u"txtVLMessage", {120, 120, 5175, 495});
    text.BackColor(kButtonFace);
    text.BorderStyle(0);
    text.MultiLine(true);
    text.Alignment(kCentred);
    text.Locked(true);
    text.Click = text.DblClick = text.GotFocus = [this] { KeepTextUnselected(); };
    text.KeyDown = text.KeyUp = [this](int&, int) { KeepTextUnselected(); };
    text.KeyPress = [this](int&) { KeepTextUnselected(); };
    text.MouseDown = text.MouseUp =
        text.MouseMove = [this](int, int, double, double) { KeepTextUnselected(); };

    auto& ok = Add<forms::CommandButton>(u"OKButton", {2160, 720, 1215, 375});
    ok.Caption(u"OK");
    ok.Default(true);
    ok.Click = [this] { OKButton_Click(); };
}

void frmVLMessage::Form_Load() {
    Contained(program(), u"frmVLMessage Form_Load", [&] {
        SizeClientArea(kDesignedWidth, kDesignedHeight);
        auto& m = program().state.modMain;
        m.gblnMessageShown = true;
        Topmost(true);
        emptyText_ = m.gstrMessage.empty();
        if (!emptyText_) Width(TextWidth(m.gstrMessage) + kTextMargin);
        // Centred before an empty text hides it: a caller's own text (ShowText) is put in after
        // the load, and the window it then shows must not stand at the screen's corner.
        Move((forms::Screen().Width() - Width()) / 2, (forms::Screen().Height() - Height()) / 2);
        if (emptyText_) {
            Hide();
            // This leaves only the lambda. The controls keep their designed places.
            return;
        }
        // For a text 3000 wide the window is 3500, the box 3400 at left 50, and the 1215-wide
        // button starts at (3500 - 1215) / 2 = 1142.
        txtVLMessage->Width(Width() - 100);
        txtVLMessage->Left((Width() - txtVLMessage->Width()) / 2);
        OKButton->Left((Width() - OKButton->Width()) / 2);
        txtVLMessage->Text(m.gstrMessage);
        Topmost(true);
    });
}

void frmVLMessage::Form_KeyDown(int& keyCode, int /*shift*/) {
    // Esc closes the window and leaves the text as it is.
    if (keyCode != forms::vbKeyEscape) return;
    // Zero uses the key up, so the focused control does not handle it as well.
    keyCode = 0;
    Contained(program(), u"frmVLMessage Form_KeyDown", [&] { Unload(); });
}

void frmVLMessage::OKButton_Click() {
    Contained(program(), u"OKButton_Click", [&] {
        // With the text gone, a later load finds it empty and stays hidden.
        program().state.modMain.gstrMessage.clear();
        Unload();
    });
}

void frmVLMessage::KeepTextUnselected() {
    txtVLMessage->SelStart(0);
    txtVLMessage->SelLength(0);
}

}  // namespace vl::app
