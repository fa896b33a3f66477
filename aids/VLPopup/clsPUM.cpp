/*
 * Carries one message's content into a window and back out of the manager's list. OpenWindow
 * builds the form collapsed at the manager's anchor and copies texts, colours and pictures into
 * it, so later changes to those show only at the next opening. From then on the manager's tick
 * drives state_, PlaceWindow and ApplyFade, and calls CloseWindow once ReadyToUnload holds.
 * Unloading comes back through Window_Closing, which leaves the list and drops window_; a set
 * window_ is what Visible reports.
 */
#include "aids/VLPopup/clsPUM.h"

#include <cmath>

#include "aids/VLPopup/clsPUMS.h"
#include "aids/VLPopup/frmPopUpMessage.h"
#include "aids/VLPopup/modFunctions.h"
#include "aids/VLPopup/modTranslucency.h"
#include "platform/forms/twips.h"
#include "platform/gdi/window_paint.h"
#include "platform/vb/com_member.h"
#include "platform/vb/trap.h"
#include "platform/win/window.h"

namespace vl::vlpopup {

namespace {
HRESULT OutPicture(IPictureDisp** out, const com::ComPtr<IPictureDisp>& picture) {
    if (!out) return E_POINTER;
    *out = picture.get();
    // The caller gets a reference of its own to release; with no picture set it gets null and
    // still S_OK.
    if (*out) (*out)->AddRef();
    return S_OK;
}
}  // namespace

clsPUM::~clsPUM() {
    vb::ResumeNext next;
    next([&] { CloseWindow(); });
}

HRESULT clsPUM::put_Key(BSTR value) {
    // Not the key of the manager's list: get_Item there compares a key made from the window
    // handle.
    key_ = vb::In(value);
    return S_OK;
}
HRESULT clsPUM::get_Key(BSTR* value) {
    return vb::Out(value, key_);
}
HRESULT clsPUM::put_Caption(BSTR value) {
    caption_ = vb::In(value);
    return S_OK;
}
HRESULT clsPUM::get_Caption(BSTR* value) {
    return vb::Out(value, caption_);
}
HRESULT clsPUM::put_Message(BSTR value) {
    message_ = vb::In(value);
    return S_OK;
}
HRESULT clsPUM::get_Message(BSTR* value) {
    return vb::Out(value, message_);
}
HRESULT clsPUM::put_Clickable(VARIANT_BOOL value) {
    // Any nonzero value counts as true, not only VARIANT_TRUE (-1).
    clickable_ = value != 0;
    return S_OK;
}
HRESULT clsPUM::get_Clickable(VARIANT_BOOL* value) {
    return vb::OutBool(value, clickable_);
}
HRESULT clsPUM::put_ForeColor(OLE_COLOR value) {
    foreColor_ = value;
    return S_OK;
}
HRESULT clsPUM::get_ForeColor(OLE_COLOR* value) {
    return vb::Out(value, foreColor_);
}
HRESULT clsPUM::put_BackColor(OLE_COLOR value) {
    backColor_ = value;
    return S_OK;
}
HRESULT clsPUM::get_BackColor(OLE_COLOR* value) {
    return vb::Out(value, backColor_);
}
HRESULT clsPUM::putref_Logo(IPictureDisp* picture) {
    logo_ = picture;
    return S_OK;
}
HRESULT clsPUM::get_Logo(IPictureDisp** picture) {
    return OutPicture(picture, logo_);
}
HRESULT clsPUM::putref_Background(IPictureDisp* picture) {
    background_ = picture;
    return S_OK;
}
HRESULT clsPUM::get_Background(IPictureDisp** picture) {
    return OutPicture(picture, background_);
}
HRESULT clsPUM::put_WavFile(BSTR value) {
    wavFile_ = vb::In(value);
    return S_OK;
}
HRESULT clsPUM::get_WavFile(BSTR* value) {
    return vb::Out(value, wavFile_);
}
HRESULT clsPUM::put_ProgressBar(VARIANT_BOOL value) {
    progressBar_ = value != 0;
    return S_OK;
}
HRESULT clsPUM::get_ProgressBar(VARIANT_BOOL* value) {
    return vb::OutBool(value, progressBar_);
}
HRESULT clsPUM::put_Value(LONG value) {
    return vb::ComMember(kMessageProgId, [&] {
        // Kept without a window too. With the progress bar on, the tick holds a fully shown
        // message while this is below 100, so 100 lets the display time end it.
        value_ = value;
        if (Visible()) window_->prgBar->Value(static_cast<float>(value));
    });
}
HRESULT clsPUM::get_Value(LONG* value) {
    return vb::Out(value, static_cast<LONG>(value_));
}
HRESULT clsPUM::put_Sticky(VARIANT_BOOL value) {
    // Holds the message past its display time; a close request still shrinks it.
    sticky_ = value != 0;
    return S_OK;
}
HRESULT clsPUM::get_Sticky(VARIANT_BOOL* value) {
    return vb::OutBool(value, sticky_);
}
HRESULT clsPUM::get_Visible(VARIANT_BOOL* value) {
    return vb::OutBool(value, Visible());
}
HRESULT clsPUM::get_Disconnected(VARIANT_BOOL* value) {
    return vb::OutBool(value, Disconnected());
}
HRESULT clsPUM::ClosePopUp() {
    // Only a request: the following ticks shrink the window and unload it at extent 0. OpenWindow
    // clears the flag, so a request made without a window has no effect.
    state_.closeRequested = true;
    return S_OK;
}

bool clsPUM::Disconnected() const {
    // False without a window. The tick skips a disconnected message without moving the edge, so
    // the next one takes its place.
    return window_ && window_->Disconnected();
}

void clsPUM::OpenWindow(clsPUMS& owner) {
    // The same object may be shown again. A fullyShown left from the last showing would, with
    // extent 0, make ReadyToUnload true on the first tick.
    state_.extent = 0;
    state_.fullyShown = false;
    state_.closeRequested = false;
    owner_ = &owner;
    const ManagerSettings& s = owner.Settings();

    auto window = forms::New<frmPopUpMessage>();
    window->Load();
    // The handlers capture a bare this, so they must be cleared before the message lets the window
    // go, as the catch block below and Window_Closing do.
    window->CloseGraceFully = [this] { Window_CloseGraceFully(); };
    window->Closing = [this] { Window_Closing(); };
    window->Click = [this] { Window_Click(); };
    window_ = window;
    // A window that cannot be made ready goes again, and the message stays without one.
    try {
        frmPopUpMessage& w = *window;
        if (s.parentHandle != 0) win::SetParent(w.hWnd(), static_cast<win::HWND>(s.parentHandle));
        w.Direction(s.direction);
        w.Move(w.Left(), w.Top(), s.messageWidth, s.messageHeight);
        // Measured while the window has its full size; the switch below collapses it, and
        // ResizeControls needs the full inner size to lay out the content.
        const int innerHeight = w.ScaleHeight();
        const int innerWidth = w.ScaleWidth();
        switch (s.direction) {
            case vbPopUp:
                w.Height(0);
                // Height is read back after the collapse, so the lower edge sits on yPos even if
                // some height remains.
                w.Move(s.xPos, s.yPos - w.Height());
                break;
            case vbPopDown:
                w.Height(0);
                w.Move(s.xPos, s.yPos);
                break;
            default:
                w.Width(0);
                w.Move(s.xPos, s.yPos);
                break;
        }
        w.lblCaption->Caption(caption_);
        w.lblCaption->ForeColor(foreColor_);
        w.lblMessage->Caption(message_);
        forms::Font font = w.lblMessage->GetFont();
        font.Underline = clickable_;
        w.lblMessage->SetFont(font);
        w.lblMessage->ForeColor(foreColor_);
        w.BackColor(backColor_);
        w.imgLogo->SetPicture(forms::PictureOf(logo_.get()));
        w.imgBackground->SetPicture(forms::PictureOf(background_.get()));
        w.prgBar->Visible(progressBar_);
        w.prgBar->Tag(progressBar_ ? u"True" : u"False");
        w.ResizeControls(innerHeight, innerWidth);
    } catch (...) {
        // Handlers go before Unload, so its Closing event cannot run Window_Closing for a message
        // that was never listed. The local pointer keeps the form alive until then.
        window_.reset();
        window->CloseGraceFully = window->Closing = window->Click = nullptr;
        window->Unload();
        throw;
    }
}

win::HWND clsPUM::PopupHwnd() const {
    return window_ ? window_->hWnd() : 0;
}

void clsPUM::PlaceWindow(int left, int top, int width, int height) {
    frmPopUpMessage& w = *window_;
    const win::HWND hwnd = w.hWnd();
    // True only until the first placement. Messages waiting for room are not placed by the tick
    // and so stay hidden.
    if (!win::IsWindowVisible(hwnd)) {
        w.AlignHolder();
        win::ShowWindow(hwnd, win::SW_SHOWNOACTIVATE);
        MakeTopmost(hwnd);
        w.Refresh();
    }
    w.Move(left, top, width, height);
}

void clsPUM::ApplyFade() {
    // Setting the translucency is skipped while the extent stands still, as it does during the
    // display time.
    if (!window_ || state_.extent == state_.lastFade) return;
    state_.lastFade = state_.extent;
    // Percent to a 0 to 255 alpha: extent 50 gives 127.5, which rounds to 128.
    const double opacity = std::nearbyint(state_.extent / 100.0 * 255);
    SetTranslucency(window_->hWnd(), static_cast<std::uint8_t>(std::clamp(opacity, 0.0, 255.0)));
}

// The local copy keeps the form alive while Unload runs, since Window_Closing resets window_ in
// the middle of it. Without a window this does nothing.
void clsPUM::CloseWindow() {
    // The unload raises Closing, which releases the window.
    if (const auto window = window_) window->Unload();
}

bool clsPUM::ReadyToUnload() const {
    // Extent 0 alone is not enough: a message that has just been opened, or still waits for room,
    // is at 0 too.
    return state_.extent == 0 && (state_.closeRequested || state_.fullyShown);
}

void clsPUM::Window_CloseGraceFully() {
    ClosePopUp();
}

void clsPUM::Window_Closing() {
    // The list may hold the last reference to this message: it lives until the handler ends.
    const com::ComPtr<clsPUM> keep(this);
    const auto window = window_;
    // Hiding is trapped apart, so that a failure there does not keep the message in the manager's
    // list.
    vb::ResumeNext next;
    next([&] {
        win::ShowWindow(window->hWnd(), win::SW_HIDE);
        window->Refresh();
    });
    if (owner_) owner_->RemoveMessage(*this);
    // The window's later events (a click's graceful close after it) no longer reach the message.
    window->CloseGraceFully = window->Closing = window->Click = nullptr;
    // From here Visible is false, and the next Show opens a new window instead of withdrawing the
    // message.
    window_.reset();
}

void clsPUM::Window_Click() {
    // The manager's event may end the manager and, with its list, this message.
    const com::ComPtr<clsPUM> keep(this);
    // clickable_ is read at the click, so a change made while the window is open counts, although
    // the underline stays as it was opened.
    if (clickable_ && owner_) owner_->NotifyClicked(*this);
}

HRESULT CreateClsPUM(REFIID iid, void** object) {
    return com::CreateInstance<clsPUM>(iid, object);
}

}  // namespace vl::vlpopup
