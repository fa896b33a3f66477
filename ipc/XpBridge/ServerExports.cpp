// The server's exports: the handle they take is the XPManager that XPCreateConnectionManager
// made. Each export reports its own failures under its name.
#include <memory>

#include "ipc/XpBridge/ErrorReport.h"
#include "ipc/XpBridge/XPManager.h"
#include "ipc/XpBridge/XpBridge.h"

using vl::xp::Reported;
using vl::xp::XPManager;

LONG XPCreateConnectionManager(const OLECHAR* pipeName, XPServerCallback callback, void* user,
                               void** manager) {
    constexpr auto kName = u"XPCreateConnectionManager";
    // `user` may be null: it is only handed on.
    if (!pipeName || !callback || !manager) return Reported(E_INVALIDARG, kName);
    std::unique_ptr<XPManager> made;
    const HRESULT hr = XPManager::Create(pipeName, callback, user, made);
    // Ownership passes to the caller, who gives it back through XPCloseConnectionManager. On
    // failure *manager is left as it was.
    if (SUCCEEDED(hr)) *manager = made.release();
    return Reported(hr, kName);
}

LONG XPFireServerEvent(void* manager, _dataPacket* event) {
    constexpr auto kName = u"XPFireServerEvent";
    if (!manager || !event) return Reported(E_INVALIDARG, kName);
    // The handle is cast without a check of its type, so it must be one that
    // XPCreateConnectionManager returned and that has not been closed. The event is passed by
    // reference and not released here.
    return Reported(static_cast<XPManager*>(manager)->FireServerEvent(*event), kName);
}

LONG XPFireClientEvent(ULONG clientId, void* manager, _dataPacket* event) {
    constexpr auto kName = u"XPFireClientEvent";
    if (!manager || !event) return Reported(E_INVALIDARG, kName);
    return Reported(static_cast<XPManager*>(manager)->FireClientEvent(clientId, *event), kName);
}

LONG XPCloseConnectionManager(void* manager) {
    constexpr auto kName = u"XPCloseConnectionManager";
    if (!manager) return Reported(E_INVALIDARG, kName);
    // Takes ownership back, so the manager is destroyed on return even when Close reports a
    // failure; the handle must not be used again.
    std::unique_ptr<XPManager> closing(static_cast<XPManager*>(manager));
    return Reported(closing->Close(), kName);
}
