// A client's connection to a connection manager: the request pipe on which it sends requests and
// reads their answers, and the event thread that reads the server's events from the client's
// event pipe and hands each to the client's callback.
//
// Requests on one connection must not overlap (answers are matched to requests by order alone):
// callers that share a connection between threads serialise their calls. The callback runs on the
// event thread, one event at a time; when Close returns it is never called again.
#pragma once

#include <memory>
#include <string_view>
#include <thread>

#include "ipc/XpBridge/DataPacket.h"
#include "ipc/XpBridge/XpBridge.h"
#include "platform/win/clock.h"

namespace vl::xp {

// How long a new client waits for the server to answer the name of its event pipe: a server
// that accepted the connection but never serves it does not hold the client for ever.
constexpr win::Millis kNameQueryTime{5000};

class XPClientConnection {
public:
    // XPCreateClientConnection: XP_SERVER_UNAVAILABLE (1722) when no server of the user serves
    // the pipe or none answers the event pipe's name within kNameQueryTime; the failure of asking
    // for that name (E_UNEXPECTED when the server turned the client away); 0x8007007A for a name
    // too long for a pipe path; E_UNEXPECTED when the event pipe, the named event or the event
    // thread cannot be had.
    static LONG Create(std::u16string_view pipeName, XPClientCallback callback, void* user,
                       std::unique_ptr<XPClientConnection>& connection);
    ~XPClientConnection();
    XPClientConnection(const XPClientConnection&) = delete;
    XPClientConnection& operator=(const XPClientConnection&) = delete;

    // XPSendData: S_OK with a reply packet, or the 4-byte result code the server answered (no
    // reply); S_FALSE when an earlier answer still waited unread after 3000 ms (nothing was sent);
    // E_UNEXPECTED when the pipe failed; XP_E_BADPACKET for an answer that is not a packet;
    // E_INVALIDARG, and nothing sent, for a request that CheckOutgoing refuses. An answer that has
    // not come by `answerBy` gives XP_E_TIMEOUT; it may still come, so the connection is then of no
    // further use.
    HRESULT SendData(const _dataPacket& request, PacketPtr& reply,
                     win::Deadline answerBy = std::nullopt);
    // XPInvokeOperation: a request of `argc` VARIANTs; when the answer is a packet and `result`
    // is given, its first argument goes there (a text as a new system string).
    HRESULT Invoke(USHORT argc, ULONG id, USHORT kind, const VARIANT* args, VARIANT* result,
                   win::Deadline answerBy = std::nullopt);

    struct State;

private:
    explicit XPClientConnection(std::shared_ptr<State> state);
    HRESULT Connect(std::u16string_view pipeName);
    // SendData with the answer read into the connection's buffer (valid until its next use).
    HRESULT Exchange(const _dataPacket& request, _dataPacket*& reply, win::Deadline answerBy);
    // Invoke with the request built in the connection's buffer.
    HRESULT InvokeInBuffer(USHORT argc, ULONG id, USHORT kind, const VARIANT* args, VARIANT* result,
                           win::Deadline answerBy);

    std::shared_ptr<State> state_;
    std::thread eventThread_;
};

}  // namespace vl::xp
