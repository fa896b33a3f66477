// The window of one pop-up message: a small box with a thin dialog frame and no caption bar.
// `picHolder` holds everything: the stretched background picture, the frame around the text,
// the caption line with its logo, the close button, the message text and the progress bar. The
// window reports the user's clicks to its message through three events; the manager's tick
// sizes and places it.
#pragma once

#include <functional>

#include "interfaces/VLPopups.h"
#include "platform/forms/common_controls.h"
#include "platform/forms/form.h"
#include "platform/forms/shape.h"
#include "platform/forms/static_controls.h"
#include "platform/win/window_messages.h"

namespace vl::vlpopup {

class frmPopUpMessage : public forms::Form {
public:
    frmPopUpMessage() : Form(u"frmPopUpMessage") {}

    forms::Ref<forms::PictureBox> picHolder{*this, u"picHolder"};
    forms::Ref<forms::Image> imgBackground{*this, u"imgBackground"};
    forms::Ref<forms::Shape> shpBorder{*this, u"shpBorder"};
    forms::Ref<forms::Label> lblCaption{*this, u"lblCaption"};
    forms::Ref<forms::Image> imgLogo{*this, u"imgLogo"};
    forms::Ref<forms::Image> imgClose{*this, u"imgClose"};
    forms::Ref<forms::Image> imgUp{*this, u"imgUp"};
    forms::Ref<forms::Image> imgDown{*this, u"imgDown"};
    forms::Ref<forms::Label> lblMessage{*this, u"lblMessage"};
    forms::Ref<forms::ProgressBar> prgBar{*this, u"prgBar"};

    // The window's events, in their declared order.
    std::function<void()> CloseGraceFully;  // a click on the holder, the background or the text
    std::function<void()> Closing;          // the window unloads, whatever the reason
    std::function<void()> Click;            // a click on the message text, before CloseGraceFully

    vbPopUpDirection Direction() const { return direction_; }
    void Direction(vbPopUpDirection direction) { direction_ = direction; }
    // The user dragged the window away from the stack.
    bool Disconnected() const { return disconnected_; }

    // Lays the controls out for a window whose inner height and width are `h` and `w` twips.
    // An error ends the layout at that step; what was placed stays placed.
    void ResizeControls(int h, int w);
    // Docks the holder to the edge that moves while the window grows.
    void AlignHolder();

protected:
    void Design() override;
    void Form_Load() override;
    void Form_Unload(int& cancel) override;
    void Form_MouseDown(int button, int shift, double x, double y) override;

private:
    void Raise(const std::function<void()>& event);
    // The left button alone held while the pointer moves: the window is dragged away.
    void MaybeDrag(int button);

    vbPopUpDirection direction_ = vbPopUp;
    bool disconnected_ = false;
    // The holder covers the whole client area, so the form's own surface is its thin frame,
    // which the toolkit leaves to the window: this sees the presses there.
    win::Subclass frame_;
};

}  // namespace vl::vlpopup
