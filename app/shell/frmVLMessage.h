// frmVLMessage: the main program's own message window. It shows the shared message text
// (modMain.gstrMessage) above every other window, as wide as the text, centred on the screen,
// and closes on OK (which clears the text) or Esc (which keeps it).
//
// Callers do not show it directly: they store the text and go through modMain.HasMessage, which
// unloads the window first, then Program::ShowMessageWindow (ErrorHandling.h's ShowMessage does
// both), so at most one exists and the newest text wins.
//
// The text box never shows a selection: every event of the user's in it puts the insertion point
// back to the start with nothing selected. (The model desktop's text boxes draw no caret, so
// there is no caret to hide.)
#pragma once

#include "app/shell/ProgramForm.h"
#include "platform/forms/buttons.h"
#include "platform/forms/text_box.h"

namespace vl::app {

class frmVLMessage : public ProgramForm {
public:
    frmVLMessage() : ProgramForm(u"frmVLMessage") {}

    // Loads the window (which reads the text) and shows it, not modal, unless the text was empty:
    // the window then stays loaded and hidden.
    void ShowMessage();
    // Loads the window with a caption and a text of the caller's own, then shows it, not modal;
    // with `show` False it stays loaded and hidden.
    void ShowText(std::u16string_view caption, std::u16string_view text, bool show = true);

    forms::Ref<forms::TextBox> txtVLMessage{*this, u"txtVLMessage"};
    forms::Ref<forms::CommandButton> OKButton{*this, u"OKButton"};

    // The designed size of the client area, in twips.
    static constexpr int kDesignedWidth = 5388;
    static constexpr int kDesignedHeight = 1176;
    // The window is as wide as the text's longest line plus this margin.
    static constexpr int kTextMargin = 500;

protected:
    void Design() override;
    void Form_Load() override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    void OKButton_Click();
    void KeepTextUnselected();

    bool emptyText_ = false;  // the last load found no text: the window stays hidden
};

}  // namespace vl::app
