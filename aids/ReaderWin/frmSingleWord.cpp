#include "aids/ReaderWin/frmSingleWord.h"

#include "aids/ReaderWin/modReader.h"
#include "platform/base/colour.h"
#include "platform/forms/screen_object.h"

namespace vl::readerwin {

namespace {
constexpr int kArrowPointer = 1;
}

void frmSingleWord::Design() {
    Caption(kReaderTitle);
    BorderStyle(forms::kBorderNone);
    ShowInTaskbar(false);
    BackColor(colour::SystemColour(colour::COLOR_WINDOW));
    auto& box = Add<forms::TextBox>(u"txtSingle", {0, 0, 1215, 495});
    box.BorderStyle(0);
    box.Alignment(2);
    box.Locked(true);
    box.HideSelection(false);
    // No caret to hide (the toolkit shows none); the selection is kept empty and the pointer an
    // arrow, so the word never looks editable.
    const auto plain = [this] { txtSingle->SelStart(0); };
    const auto arrow = [this] {
        forms::Screen().MousePointer(kArrowPointer);
        txtSingle->SelStart(0);
    };
    box.Click = arrow;
    box.DblClick = arrow;
    box.MouseMove = [arrow](int, int, double, double) { arrow(); };
    box.KeyDown = [plain](int&, int) { plain(); };
    box.KeyUp = [plain](int&, int) { plain(); };
    box.KeyPress = [plain](int&) { plain(); };
    box.MouseDown = [plain](int, int, double, double) { plain(); };
}

void frmSingleWord::Form_Load() {
    Width(0);
    txtSingle->Width(0);
    Topmost(true);
    Hide();
}

}  // namespace vl::readerwin
