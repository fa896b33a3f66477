// CtrlTest's only form, "HTML Control test rig": it hosts the registered HTML highlight control
// and drives it only by DISPID. A 50 ms hover loop follows the pointer over browser windows and
// shows the unit that settles under it; instead of speaking, the words of a text unit are
// highlighted one after the other with the slider's pause between them. Buttons call single
// members of the control; its halt events stop a running word loop.
//
// Beside what the form shows it prints one line each time `gav`, `poo` or `txtnav` changes
// ("gav: Textcode: 1") and one for each message box ("box: ..."). A call into the control that
// fails is shown in `gav` as the member's DISPID and the error ("call 48 failed: ...") and the
// handler goes on.
//
// A call into the control may wait on the browser, and its thread serves other threads' calls
// meanwhile, the script's quit among them: a handler whose form was unloaded that way touches no
// control again (that would load the form anew) and ends.
#pragma once

#include <functional>
#include <string>

#include "platform/forms/buttons.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted_control.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/text_box.h"
#include "platform/forms/timer.h"

namespace vl::ctrltest {

class Form1 : public forms::Form {
public:
    Form1() : Form(u"Form1") {}

    forms::Ref<forms::HostedControl> html{*this, u"html"};
    forms::Ref<forms::CheckBox> chkHoverTool{*this, u"chkHoverTool"};
    forms::Ref<forms::CheckBox> chkCont{*this, u"chkCont"};
    forms::Ref<forms::CheckBox> chkUn{*this, u"chkUn"};
    forms::Ref<forms::CheckBox> chkNoReset{*this, u"chkNoReset"};
    forms::Ref<forms::CheckBox> chkChunk{*this, u"chkChunk"};
    forms::Ref<forms::CommandButton> cmdWordArray{*this, u"cmdWordArray"};
    forms::Ref<forms::Slider> slider{*this, u"slider"};
    forms::Ref<forms::CommandButton> cmdRewd{*this, u"cmdRewd"};
    forms::Ref<forms::CommandButton> cmdffwd{*this, u"cmdffwd"};
    forms::Ref<forms::CommandButton> cmdPlay{*this, u"cmdPlay"};
    forms::Ref<forms::CommandButton> cmdFromWindow{*this, u"cmdFromWindow"};
    forms::Ref<forms::CommandButton> cmdHover{*this, u"cmdHover"};
    forms::Ref<forms::CommandButton> cmdSelection{*this, u"cmdSelection"};
    forms::Ref<forms::CommandButton> cmdUN{*this, u"cmdUN"};
    forms::Ref<forms::CommandButton> cmdScroll{*this, u"cmdScroll"};
    forms::Ref<forms::CommandButton> Command1{*this, u"Command1"};
    forms::Ref<forms::TextBox> gav{*this, u"gav"};
    forms::Ref<forms::Label> poo{*this, u"poo"};
    forms::Ref<forms::TextBox> txtnav{*this, u"txtnav"};
    forms::Ref<forms::TimerControl> hovertimer{*this, u"hovertimer"};

    // Where the printed lines go (standard output unless a test takes them).
    std::function<void(const std::string&)> print;

    // Shows and highlights the unit the control holds now.
    void ShowCurrentUnit();
    void hovertimer_Timer();

protected:
    void Design() override;
    void Form_Load() override;

private:
    bool Gone() const { return !IsLoaded(); }
    com::Variant Call(DISPID id, std::vector<com::Variant> args = {});
    com::Variant Property(DISPID id);
    bool Yes(DISPID id, std::vector<com::Variant> args = {});
    std::u16string Text(DISPID id, std::vector<com::Variant> args = {});
    void Put(DISPID id, com::Variant value);
    void Sleep(long milliseconds);
    void SetGav(std::u16string_view text);
    void SetPoo(std::u16string_view text, bool repaint = false);
    void SetNav(std::u16string_view text);
    void HighlightWords(long words, bool enableTimer, bool noResetAndUnhighlight);
    void Halted(std::u16string_view status);
    void Box(std::u16string_view text);
    // Runs what other threads sent to this one (not its posted messages or timers).
    static void TakeSentMessages();
    bool Ticked(forms::Ref<forms::CheckBox>& box);
    void EnableHoverTimer(bool enabled);

    void cmdPlay_Click() { ShowCurrentUnit(); }
    void cmdffwd_Click();
    void cmdRewd_Click();
    void cmdScroll_Click();
    void cmdFromWindow_Click();
    void cmdSelection_Click();
    void cmdWordArray_Click();

    bool haltFlag_ = false;
};

}  // namespace vl::ctrltest
