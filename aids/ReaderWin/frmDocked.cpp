#include "aids/ReaderWin/frmDocked.h"

#include "aids/ReaderWin/modReader.h"
#include "platform/base/colour.h"

namespace vl::readerwin {

void frmDocked::Design() {
    Caption(kReaderTitle);
    BorderStyle(forms::kBorderNone);
    ShowInTaskbar(false);
    BackColor(colour::SystemColour(colour::COLOR_WINDOW));
    auto& box = Add<forms::TextBox>(u"txtFull", {0, 0, 1215, 495});
    box.BorderStyle(0);
    box.MultiLine(true);
    box.Locked(true);
    box.HideSelection(false);
    // The toolkit's text boxes show no caret, so the handlers that only hide it have nothing
    // to do. The pointer moving onto the bar closes it: it stays away until the next text.
    box.MouseMove = [this](int, int, double, double) {
        txtFull->SelStart(0);
        Unload();
    };
}

void frmDocked::Form_Load() {
    ApplyTickerLook(*this);
    txtFull->Text(Module().text.FullText());
}

}  // namespace vl::readerwin
