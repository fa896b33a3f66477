/*
 * Implements a COM control that puts an icon into the notification area and raises events from it.
 * Calls from the host go straight to the record shared by the process, so two controls change the
 * same icon. In the other direction, the icon's callback message reaches the control's own window,
 * is interpreted against the record's last mouse notification, and is fired as an event. The
 * window must exist before show is called, because the icon is tied to it.
 */
#include "aids/vl4tray/Vl4trayCtrl.h"

#include "aids/vl4tray/TrayIconRecord.h"
#include "aids/vl4tray/TrayNotifications.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/desktop/pointer.h"
#include "platform/gdi/cursor_files.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::vl4tray {
namespace {

std::string Ansi(BSTR text) {
    return text::ToAnsi(com::View(text));
}

// VARIANT_TRUE is -1, so a plain conversion of true, which gives 1, would not do.
VARIANT_BOOL Bool(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

// Joining here rather than in FinalConstruct keeps the count balanced with the destructor even
// when no window could be made.
CVl4trayCtrl::CVl4trayCtrl() {
    TrayIconRecord::Process().Join();
}

CVl4trayCtrl::~CVl4trayCtrl() {
    auto& record = TrayIconRecord::Process();
    // The icon is removed while its window still exists. Leave comes last because it may reset the
    // whole record.
    record.WindowGone(window_);
    if (window_) win::DestroyWindow(window_);
    record.Leave();
}

HRESULT CVl4trayCtrl::FinalConstruct() {
    win::RegisterClass({.name = std::u16string(kWindowClass)});  // once per process
    window_ = win::CreateWindow(
        {.className = std::u16string(kWindowClass), .title = u"vl4tray", .style = win::WS_POPUP});
    if (!window_) return E_FAIL;
    // The procedure captures this control, so the window must not outlive it; the destructor
    // destroys the window.
    win::SetWindowProc(window_, win::MakeWndProc([this](win::HWND hwnd, win::UINT message,
                                                        win::WPARAM wParam, win::LPARAM lParam) {
                           return WindowProc(hwnd, message, wParam, lParam);
                       }));
    return S_OK;
}

const com::DispatchTable& CVl4trayCtrl::DispatchTable() {
    using M = com::DispatchMembers<CVl4trayCtrl>;
    // Built once, at the first call, and shared by all instances.
    static const com::DispatchTable table = [] {
        auto balloon = M::Function(u"balloon", DISPID_Vl4tray_balloon, &CVl4trayCtrl::balloon);
        balloon.params[2] = VT_I2;  // seconds is a number; the result stays a BOOL
        return com::DispatchTable{
            M::Get(u"icon", DISPID_Vl4tray_icon, &CVl4trayCtrl::get_icon),
            M::Put(u"icon", DISPID_Vl4tray_icon, &CVl4trayCtrl::put_icon),
            M::Method(u"hide", DISPID_Vl4tray_hide, &CVl4trayCtrl::hide),
            M::Function(u"show", DISPID_Vl4tray_show, &CVl4trayCtrl::show),
            M::Function(u"update", DISPID_Vl4tray_update, &CVl4trayCtrl::update),
            M::Method(u"setText", DISPID_Vl4tray_setText, &CVl4trayCtrl::setText),
            std::move(balloon),
            M::Method(u"restoreFocus", DISPID_Vl4tray_restoreFocus, &CVl4trayCtrl::restoreFocus)};
    }();
    return table;
}

// Returns the path last put, after its passage through ANSI, in a newly allocated string.
HRESULT CVl4trayCtrl::get_icon(BSTR* path) {
    if (!path) return E_POINTER;
    *path = com::AllocBstr(text::FromAnsi(icon_));
    return S_OK;
}

HRESULT CVl4trayCtrl::put_icon(BSTR path) {
    icon_ = Ansi(path);
    auto& record = TrayIconRecord::Process();
    record.SetIcon(0);  // the old icon goes before the new one is loaded
    // Index 0 takes the first icon of the file. The path is kept and S_OK returned whatever the
    // loading gives.
    record.SetIcon(gdi::ExtractIcon(text::FromAnsi(icon_), 0));
    return S_OK;
}

HRESULT CVl4trayCtrl::hide() {
    TrayIconRecord::Process().Hide();
    return S_OK;
}

HRESULT CVl4trayCtrl::show(VARIANT_BOOL* done) {
    if (!done) return E_POINTER;
    *done = Bool(TrayIconRecord::Process().Show(window_));
    return S_OK;
}

// Nothing needs sending here, since put_icon and setText refresh a shown icon themselves.
HRESULT CVl4trayCtrl::update(VARIANT_BOOL* done) {
    if (!done) return E_POINTER;
    *done = VARIANT_TRUE;
    return S_OK;
}

HRESULT CVl4trayCtrl::setText(BSTR tooltip) {
    TrayIconRecord::Process().SetTip(Ansi(tooltip));
    return S_OK;
}

HRESULT CVl4trayCtrl::balloon(BSTR text, BSTR caption, SHORT seconds, VARIANT_BOOL* done) {
    if (!done) return E_POINTER;
    *done = Bool(TrayIconRecord::Process().Balloon(Ansi(text), Ansi(caption), seconds));
    return S_OK;
}

HRESULT CVl4trayCtrl::restoreFocus() {
    TrayIconRecord::Process().RestoreFocus();
    return S_OK;
}

win::LRESULT CVl4trayCtrl::WindowProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                      win::LPARAM lParam) {
    if (message == kCallbackMessage) {
        // A handler may release the host's last reference: the control stays until this ends.
        com::ComPtr<IUnknown> self(static_cast<com::ConnectionPointContainer*>(this));
        auto& record = TrayIconRecord::Process();
        const auto outcome = Interpret(lParam, record.lastNotification);
        // Stored before the event is fired, so that a notification arriving while a handler runs
        // is judged against the current one.
        record.lastNotification = outcome.last;
        // The icon is put back before the event, so the handler already finds it there.
        if (outcome.addIconAgain) record.ShowAgain();
        if (outcome.event) Fire(*outcome.event);
    }
    // The reference held above is released by now and the control may be gone, so only the
    // parameters may be used here.
    return win::DefWindowProc(hwnd, message, wParam, lParam);
}

void CVl4trayCtrl::Fire(Vl4trayEventId event) {
    // Balloon events carry no arguments; the click events below pass x and then y.
    if (event == DISPID_Vl4tray_balloonClick || event == DISPID_Vl4tray_balloonHide) {
        events_.FireDispatch(event, {});
        return;
    }
    // This is the pointer's position when the event is fired, not one carried by the notification.
    const win::POINT at = desktop::GetCursorPos();
    events_.FireDispatch(event, {com::Variant(LONG(at.x)), com::Variant(LONG(at.y))});
}

HRESULT CreateVl4trayCtrl(REFIID iid, void** object) {
    return com::CreateInstance<CVl4trayCtrl>(iid, object);
}

}  // namespace vl::vl4tray
