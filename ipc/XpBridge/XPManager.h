// The connection manager of a server process: it serves one request pipe, gives every client
// that connects an id, a private event pipe and a named event, answers each request of a client
// through the server's callback on that client's monitor thread, and sends events to one client
// or to all. Each client is also set up and announced to the callback on its own monitor thread,
// so that clients connecting at once wait for no callback but their own. At most XP_MOST_CLIENTS
// monitor threads exist at a time: the accept thread takes the next connection only when one is
// free, and joins the threads that have ended before it does.
//
// Locks: the client list's mutex is held only to read or change the list, never while waiting,
// writing to a pipe or calling the server's callback; each client's events are serialised by
// that client's own lock (XPInstance). So the callback may fire events and a slow client delays
// only the events sent to it.
//
// Closing is cooperative: clients are told, their request pipes are disconnected, and every
// monitor thread ends on its own once a callback it is running returns. When Close returns, the
// callback is never called again.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "ipc/XpBridge/XpBridge.h"

namespace vl::xp {

class XPManager {
public:
    // XPCreateConnectionManager: E_UNEXPECTED when the request pipe cannot be served (its name is
    // in use, for example) or the accept thread cannot start.
    static HRESULT Create(std::u16string_view pipeName, XPServerCallback callback, void* user,
                          std::unique_ptr<XPManager>& manager);
    ~XPManager();  // closes, when Close was not called
    XPManager(const XPManager&) = delete;
    XPManager& operator=(const XPManager&) = delete;

    // XPFireServerEvent: to every client in the order they connected; busy or failing clients are
    // skipped. E_INVALIDARG for a packet that CheckOutgoing refuses.
    HRESULT FireServerEvent(const _dataPacket& event);
    // XPFireClientEvent: E_INVALIDARG when no client has that id; otherwise XPInstance::SendEvent.
    HRESULT FireClientEvent(ULONG clientId, const _dataPacket& event);
    // XPCloseConnectionManager.
    HRESULT Close();

    struct State;

private:
    explicit XPManager(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread acceptThread_;
    bool closed_ = false;
};

}  // namespace vl::xp
