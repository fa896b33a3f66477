#include "aids/VLPopup/frmPopUpMessage.h"

#include "aids/VLPopup/CloseButtonPictures.h"
#include "platform/base/colour.h"
#include "platform/vb/trap.h"
#include "platform/win/hooks.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::vlpopup {

namespace {
// The non-client press on the caption, which makes the window system move the window with the
// mouse.
constexpr win::UINT kNcLeftButtonDown = 0x00A1;
constexpr win::WPARAM kHitCaption = 2;
// The picture box's alignment values.
constexpr int kAlignTop = 1, kAlignBottom = 2, kAlignLeft = 3, kAlignRight = 4;
constexpr int kMargin = 60;
}  // namespace

void frmPopUpMessage::Design() {
    BorderStyle(forms::kBorderFixedDialog);
    Caption(u"");
    ControlBox(false);
    ShowInTaskbar(false);
    BackColor(colour::SystemColour(colour::COLOR_WINDOW));

    auto& holder = Add<forms::PictureBox>(u"picHolder", {0, 0, 2500, 1900});
    holder.BorderStyle(0);
    holder.AutoRedraw(true);
    holder.BackColor(colour::SystemColour(colour::COLOR_WINDOW));
    holder.ForeColor(colour::SystemColour(colour::COLOR_WINDOWTEXT));

    auto& background = AddTo<forms::Image>(&holder, u"imgBackground", {0, 0, 2500, 1900});
    background.Stretch(true);
    auto& border = AddTo<forms::Shape>(&holder, u"shpBorder", {30, 360, 2380, 1400});
    border.BorderColor(colour::SystemColour(colour::COLOR_WINDOWTEXT));
    auto& caption = AddTo<forms::Label>(&holder, u"lblCaption", {60, 60, 600, 195});
    caption.BackStyle(0);
    caption.AutoSize(true);
    auto& logo = AddTo<forms::Image>(&holder, u"imgLogo", {60, 60, 240, 240});
    logo.Stretch(true);
    auto& close = AddTo<forms::Image>(&holder, u"imgClose", {2180, 60, 255, 225});
    close.Stretch(true);
    auto& up = AddTo<forms::Image>(&holder, u"imgUp", {0, 0, 240, 240});
    up.SetPicture(CloseButtonReleased());
    up.Visible(false);
    auto& down = AddTo<forms::Image>(&holder, u"imgDown", {0, 0, 240, 240});
    down.SetPicture(CloseButtonPressed());
    down.Visible(false);
    auto& message = AddTo<forms::Label>(&holder, u"lblMessage", {120, 420, 2175, 1065});
    message.BackStyle(0);
    message.WordWrap(true);
    message.Alignment(2);
    AddTo<forms::ProgressBar>(&holder, u"prgBar", {120, 1500, 2145, 225});

    const auto graceful = [this] { Raise(CloseGraceFully); };
    const auto drag = [this](int button, int, double, double) { MaybeDrag(button); };
    holder.Click = graceful;
    holder.MouseMove = drag;
    background.Click = graceful;
    background.MouseMove = drag;
    message.Click = [this] {
        Raise(Click);
        Raise(CloseGraceFully);
    };
    message.MouseMove = drag;
    close.MouseDown = [this](int, int, double, double) {
        imgClose->SetPicture(imgDown->GetPicture());
    };
    close.MouseUp = [this](int, int, double, double) { imgClose->SetPicture(imgUp->GetPicture()); };
    close.Click = [this] { Unload(); };
}

void frmPopUpMessage::Form_Load() {
    imgClose->SetPicture(imgUp->GetPicture());
    frame_ = win::Subclass(hWnd(), [this](win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                          win::LPARAM lParam, const win::WndProc& next) {
        const win::POINT at{win::LowWord(lParam), win::HighWord(lParam)};
        // Any button pressed on the frame closes the message, as on the rest of its surface.
        const int button = message == win::WM_LBUTTONDOWN   ? forms::kLeftButton
                           : message == win::WM_RBUTTONDOWN ? forms::kRightButton
                           : message == win::WM_MBUTTONDOWN ? forms::kMiddleButton
                                                            : 0;
        if (button && !win::GetClientRect(hwnd).Contains(at)) {
            Form_MouseDown(button, 0, 0, 0);
            return win::LRESULT{0};  // the window may be gone: nothing of it is touched here
        }
        return win::CallWindowProc(next, hwnd, message, wParam, lParam);
    });
}

void frmPopUpMessage::Form_Unload(int&) {
    Raise(Closing);
}

void frmPopUpMessage::Form_MouseDown(int, int, double, double) {
    // A press on the frame around the holder closes the message at once.
    Unload();
}

void frmPopUpMessage::Raise(const std::function<void()>& event) {
    // A handler may end the window's message, and with it this form's last holder, or
    // disconnect the window's events: the form and the handler live until it returns.
    const auto keep = shared_from_this();
    const auto handler = event;
    if (handler) handler();
}

void frmPopUpMessage::MaybeDrag(int button) {
    if (button != forms::kLeftButton) return;
    disconnected_ = true;
    // The toolkit holds no mouse capture to release. The press on the caption has the window
    // system's move loop move the window with the pointer until the button comes up.
    win::SendMessage(hWnd(), kNcLeftButtonDown, kHitCaption, 0);
}

void frmPopUpMessage::AlignHolder() {
    static constexpr int kEdge[] = {kAlignTop, kAlignBottom, kAlignLeft, kAlignRight};
    const auto d = static_cast<int>(direction_);
    picHolder->Align(d >= 0 && d < 4 ? kEdge[d] : kAlignTop);
}

void frmPopUpMessage::ResizeControls(int h, int w) {
    vb::ResumeNext guard;  // the layout's own trap: it ends at the failing step
    guard([&] {
        forms::PictureBox& holder = *picHolder;
        holder.Move(0, 0, w, h);
        const int inner = holder.Width();  // no border: the client width is the width
        imgBackground->Move(0, 0, inner, h);
        imgLogo->Move(kMargin, kMargin, imgLogo->Width(), imgLogo->Height());
        imgClose->Move(inner - kMargin - imgClose->Width(), kMargin, imgClose->Width(),
                       imgClose->Height());
        const bool hasLogo = !imgLogo->GetPicture().empty();
        forms::Shape& border = *shpBorder;
        const int top = 120 + (hasLogo ? imgLogo->Height() : lblCaption->Height());
        border.Move(30, top, w - 60, h - top - 30);
        forms::ProgressBar& bar = *prgBar;
        bar.Move(border.Left() + 60, border.Top() + border.Height() - bar.Height() - 60,
                 border.Width() - 120, bar.Height());
        forms::Label& caption = *lblCaption;
        caption.Move(hasLogo ? imgLogo->Width() + 120 : 60, (border.Top() - caption.Height()) / 2,
                     caption.Width(), caption.Height());
        forms::Label& message = *lblMessage;
        const int reserve = bar.Tag() == u"True" ? bar.Height() + 120 : 0;
        message.Move(border.Left() + (border.Width() - message.Width()) / 2,
                     border.Top() + (border.Height() - reserve - message.Height()) / 2,
                     message.Width(), message.Height());
    });
}

}  // namespace vl::vlpopup
