// CVl4trayCtrl, the notification-area icon control: the host names the icon file (`icon`), shows
// and hides the icon, sets its tooltip and shows balloons at it; the user's clicks and the
// balloon's notifications come back as events. Every control of the process drives the one icon
// of the record (TrayIconRecord.h); the last `show` decides which control's window receives the
// notifications. Strings pass through the ANSI code page, as they did in the record this control
// fills.
//
// The control has a hidden window of its own from its creation to its end (the hosting protocol
// gives a control no window of its site's); the notifications arrive there.
#pragma once

#include <string>

#include "interfaces/VL4TRAYLib.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/object.h"
#include "platform/win/message_types.h"

namespace vl::vl4tray {

inline constexpr std::u16string_view kProgId = u"VL4TRAY.Vl4trayCtrl.1";
inline constexpr std::u16string_view kWindowClass = u"Vl4trayCtrl";

class CVl4trayCtrl final : public com::Object<com::Dispinterface<_DVl4tray, CVl4trayCtrl>,
                                              com::ConnectionPointContainer> {
public:
    CVl4trayCtrl();
    ~CVl4trayCtrl() override;
    HRESULT FinalConstruct();

    static const com::DispatchTable& DispatchTable();

    HRESULT get_icon(BSTR* path);
    // Loads the file's first icon; a file that yields none leaves no icon (the call still
    // succeeds, as the host expects of it).
    HRESULT put_icon(BSTR path);
    HRESULT hide();
    HRESULT show(VARIANT_BOOL* done);
    HRESULT update(VARIANT_BOOL* done);
    HRESULT setText(BSTR tooltip);
    HRESULT balloon(BSTR text, BSTR caption, SHORT seconds, VARIANT_BOOL* done);
    HRESULT restoreFocus();

    win::HWND window() const { return window_; }

private:
    win::LRESULT WindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                            win::LPARAM lParam);
    void Fire(Vl4trayEventId event);

    std::string icon_;  // ANSI
    win::HWND window_ = 0;
    com::ConnectionPoint events_{*this, IID__DVl4trayEvents};
};

HRESULT CreateVl4trayCtrl(REFIID iid, void** object);

}  // namespace vl::vl4tray
