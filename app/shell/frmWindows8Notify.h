// frmWindows8Notify: a notice that this version of the program is meant for Windows 8 and later,
// with a link to download another version. Its texts come from the program folder's
// "VL6LocaleSettings.ini", section "Windows8" (a missing one reads "X").
//
// No code of the program shows it; the main form's unload unloads it when it is loaded. Its OK
// button, Esc and its close box end the program through the main form's unload (blnUnload), so
// the system cursors, hooks and single-instance mutex are given back as on every other end.
#pragma once

#include <string>

#include "app/shell/ProgramForm.h"
#include "platform/forms/buttons.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"

namespace vl::app {

class frmWindows8Notify : public ProgramForm {
public:
    frmWindows8Notify() : ProgramForm(u"frmWindows8Notify") {}

    forms::Ref<forms::Label> lblMessage{*this, u"lblMessage"};
    forms::Ref<forms::TextBox> txtVocalineDownload{*this, u"txtVocalineDownload"};
    forms::Ref<forms::CommandButton> btnOk{*this, u"btnOk"};

    // The designed size of the client area, in twips; the notice is centred on the screen.
    static constexpr int kDesignedWidth = 3744;
    static constexpr int kDesignedHeight = 1500;
    static constexpr std::u16string_view kTextsFile = u"\\VL6LocaleSettings.ini";
    static constexpr std::u16string_view kTextsSection = u"Windows8";
    // The link's colours: dark blue at first, blue once it has lost the focus (0x00BBGGRR).
    static constexpr OLE_COLOR kLinkColour = 0xC00000;
    static constexpr OLE_COLOR kVisitedLinkColour = 0xFF0000;

protected:
    void Design() override;
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_KeyPress(int& keyAscii) override;
    void Form_MouseMove(int button, int shift, double x, double y) override;

private:
    void OpenLink();
    // Ends the program: the main form unloads at its next housekeeping tick.
    void EndProgram();
    void Underline(bool on);
    // The pointer moved over the window or the label: the link loses its underline unless it
    // has the focus.
    void PointerOffTheLink();

    std::u16string link_;
    bool linkFocusedBefore_ = false;
};

}  // namespace vl::app
