// clsPUM, one pop-up message: the caller's content and options, the animation state that the
// manager's tick reads and writes, and while it is shown, its window (frmPopUpMessage). The
// window's clicks become requests to the message, and clicks on a clickable text go on to the
// manager that showed it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interfaces/VLPopups.h"
#include "platform/com/com_ptr.h"
#include "platform/com/object.h"
#include "platform/win/message_types.h"

namespace vl::vlpopup {

class clsPUM;
class clsPUMS;
class frmPopUpMessage;

inline constexpr std::u16string_view kMessageProgId = u"VLPopup.clsPUM";

// This module's own view of a message, by which the manager finds the clsPUM behind a _clsPUM.
struct IPopupMessage : IUnknown {
    virtual clsPUM& Self() = 0;
};
VL_DEFINE_IID(IPopupMessage, "1D6C5106-5F47-40C0-B95B-701F41F1BC3A");

// The animation state (the manager's tick reads and writes it).
struct PopupState {
    long extent = 0;           // percent of the full size shown
    bool fullyShown = false;   // reached full size once
    std::int64_t shownAt = 0;  // milliseconds on the monotonic clock (see Now())
    bool closeRequested = false;
    long lastFade = 0;  // the extent at the last fade
};

class clsPUM final : public com::Object<com::Dual<_clsPUM>, IPopupMessage> {
public:
    ~clsPUM() override;

    HRESULT put_Key(BSTR value) override;
    HRESULT get_Key(BSTR* value) override;
    HRESULT put_Caption(BSTR value) override;
    HRESULT get_Caption(BSTR* value) override;
    HRESULT put_Message(BSTR value) override;
    HRESULT get_Message(BSTR* value) override;
    HRESULT put_Clickable(VARIANT_BOOL value) override;
    HRESULT get_Clickable(VARIANT_BOOL* value) override;
    HRESULT put_ForeColor(OLE_COLOR value) override;
    HRESULT get_ForeColor(OLE_COLOR* value) override;
    HRESULT put_BackColor(OLE_COLOR value) override;
    HRESULT get_BackColor(OLE_COLOR* value) override;
    HRESULT putref_Logo(IPictureDisp* picture) override;
    HRESULT get_Logo(IPictureDisp** picture) override;
    HRESULT putref_Background(IPictureDisp* picture) override;
    HRESULT get_Background(IPictureDisp** picture) override;
    HRESULT put_WavFile(BSTR value) override;
    HRESULT get_WavFile(BSTR* value) override;
    HRESULT put_ProgressBar(VARIANT_BOOL value) override;
    HRESULT get_ProgressBar(VARIANT_BOOL* value) override;
    HRESULT put_Value(LONG value) override;
    HRESULT get_Value(LONG* value) override;
    HRESULT put_Sticky(VARIANT_BOOL value) override;
    HRESULT get_Sticky(VARIANT_BOOL* value) override;
    HRESULT get_Visible(VARIANT_BOOL* value) override;
    HRESULT get_Disconnected(VARIANT_BOOL* value) override;
    HRESULT ClosePopUp() override;

    clsPUM& Self() override { return *this; }

    // What the manager uses.
    bool Visible() const { return window_ != nullptr; }
    bool Disconnected() const;
    bool ProgressBar() const { return progressBar_; }
    long Value() const { return value_; }
    bool Sticky() const { return sticky_; }
    const std::u16string& WavFile() const { return wavFile_; }
    PopupState& State() { return state_; }
    // A new window for `owner` (not owned: the manager closes its windows before it ends),
    // collapsed at the anchor and filled with the content.
    void OpenWindow(clsPUMS& owner);
    win::HWND PopupHwnd() const;
    // Moves and sizes the window (twips); the first time also docks the holder and shows the
    // window, topmost and without activation.
    void PlaceWindow(int left, int top, int width, int height);
    void ApplyFade();
    // Unloads the window, which takes the message out of its manager's list.
    void CloseWindow();
    bool ReadyToUnload() const;

private:
    // The window's events.
    void Window_CloseGraceFully();
    void Window_Closing();
    void Window_Click();

    std::u16string key_, caption_, message_, wavFile_;
    bool clickable_ = false, progressBar_ = false, sticky_ = false;
    OLE_COLOR foreColor_ = 0;
    OLE_COLOR backColor_ = colour::SystemColour(colour::COLOR_BTNFACE);
    com::ComPtr<IPictureDisp> logo_, background_;
    long value_ = 0;
    PopupState state_;
    clsPUMS* owner_ = nullptr;
    std::shared_ptr<frmPopUpMessage> window_;
};

HRESULT CreateClsPUM(REFIID iid, void** object);

}  // namespace vl::vlpopup
