// One connected client on the server side: its request pipe (the server's end of the client's
// connection), its private event pipe and the named event that says the client has not yet
// consumed the last event.
//
// Threads: the client's monitor thread alone reads and writes the request pipe; any thread may
// send an event (SendEvent), one at a time per client; Release may be called from any thread and
// wakes a sender that waits.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ipc/XpBridge/XpBridge.h"
#include "platform/win/named_event.h"
#include "platform/win/pipe.h"

namespace vl::xp {

class XPInstance {
public:
    XPInstance(ULONG clientId, win::PipeConnection requestPipe, std::u16string eventName);
    XPInstance(const XPInstance&) = delete;
    XPInstance& operator=(const XPInstance&) = delete;

    // Creates the event pipe and the named event. E_UNEXPECTED when either cannot be made (the
    // names are in use, for example): the thread's last error says why.
    HRESULT SetUp();

    ULONG clientId() const { return clientId_; }
    // The event pipe's name without the pipe path; also the named event's name.
    const std::u16string& eventName() const { return eventName_; }
    const win::PipeConnection& requestPipe() const { return requestPipe_; }

    // Waits until the client has consumed the last event (at most 3000 ms), writes `event` to
    // its event pipe and sets the named event. S_OK when written, S_FALSE when the client was
    // still busy (nothing written), E_UNEXPECTED when waiting or writing failed or the client
    // has been released.
    HRESULT SendEvent(const _dataPacket& event);

    // Disconnects both pipes (the client's reads and writes fail from now on), waits for a
    // sender in progress to give up, then closes the event pipe and the named event, so that
    // their names are free.
    void Release();

private:
    // The client's end of the event pipe, taken when the first event is sent: it connects while
    // it sets its connection up, before it can expect any event.
    std::shared_ptr<win::PipeConnection> EventConnection();

    const ULONG clientId_;
    const std::u16string eventName_;
    win::PipeConnection requestPipe_;
    std::atomic<bool> released_{false};

    std::mutex sendMutex_;  // one event at a time; guards the two below
    std::optional<win::PipeListener> eventListener_;
    std::optional<win::NamedEvent> namedEvent_;

    std::mutex connectionMutex_;  // held briefly: Release reaches the connection through it
    std::shared_ptr<win::PipeConnection> eventConnection_;
};

}  // namespace vl::xp
