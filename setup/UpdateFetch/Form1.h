// The update notifier's one window. Loading it runs the whole check while it stays hidden: the
// installed version from Update.ini, the server's from the reference file. Only when the server
// offers a newer version does it show, with Update.ini's message and title and a link to the
// product's web site; otherwise it unloads at once. Unloading it ends the program (End).
//
// The link: the pointer over it underlines it; a 100 ms timer then watches the pointer and takes
// the underline away once it is outside the link's box (its right and bottom edges count as
// inside). A click opens the address through the shell and unloads the window, as OK does.
#pragma once

#include <string>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"
#include "platform/forms/timer.h"
#include "setup/UpdateFetch/UpdateSettings.h"

namespace vl::updatefetch {

class Form1 : public forms::Form {
public:
    Form1() : Form(u"Form1") {}

    forms::Ref<forms::PictureBox> Picture2{*this, u"Picture2"};
    forms::Ref<forms::Label> Label1{*this, u"Label1"};
    forms::Ref<forms::PictureBox> Picture1{*this, u"Picture1"};
    forms::Ref<forms::Label> Label2{*this, u"Label2"};
    forms::Ref<forms::CommandButton> Command1{*this, u"Command1"};
    forms::Ref<forms::TimerControl> Timer1{*this, u"Timer1"};
    forms::Ref<forms::TextBox> Text1{*this, u"Text1"};

    // The user's temporary folder, ending in "\".
    std::u16string GetTempPath();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void Timer1_Timer();
    void Label2_Click();
    void Label2_MouseMove();
    void Command1_Click();
    // The link's box takes exactly the link's size, so that its area is the link's.
    void FitLinkBox();
};

}  // namespace vl::updatefetch
