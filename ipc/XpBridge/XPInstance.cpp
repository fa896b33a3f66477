/*
 * Serves one client's event channel on the server side and can cut off its request pipe. SetUp
 * creates the pipe listener and the named event; SendEvent accepts the client when first needed,
 * writes the packet and sets the event, which the client resets once it has handled the packet.
 * sendMutex_ admits one sender at a time and connectionMutex_ guards the connection; where both
 * are held, sendMutex_ is taken first.
 */
#include "ipc/XpBridge/XPInstance.h"

#include <unistd.h>

#include "ipc/XpBridge/BusyWait.h"
#include "ipc/XpBridge/PacketPipe.h"
#include "platform/win/last_error.h"

namespace vl::xp {
namespace {

std::u16string PipePath(std::u16string_view name) {
    return u"\\\\.\\pipe\\" + std::u16string(name);
}

}  // namespace

XPInstance::XPInstance(ULONG clientId, win::PipeConnection requestPipe, std::u16string eventName)
    : clientId_(clientId), eventName_(std::move(eventName)), requestPipe_(std::move(requestPipe)) {}

HRESULT XPInstance::SetUp() {
    std::lock_guard lock(sendMutex_);
    eventListener_ = win::PipeListener::Create(PipePath(eventName_));
    if (!eventListener_) return E_UNEXPECTED;
    // The name must be this client's alone: an event that exists belongs to someone else.
    if (auto created =
            win::NamedEvent::Create(eventName_, win::EventReset::Manual, win::InitialState::NotSet))
        namedEvent_ = std::move(*created);
    if (!namedEvent_) return E_UNEXPECTED;
    if (namedEvent_->AlreadyExisted()) {
        // Without a named event, SendEvent refuses to send.
        namedEvent_.reset();
        win::SetLastError(ERROR_ALREADY_EXISTS);
        return E_UNEXPECTED;
    }
    return S_OK;
}

std::shared_ptr<win::PipeConnection> XPInstance::EventConnection() {
    std::lock_guard lock(connectionMutex_);
    // A refused peer is dropped and the next one tried, without waiting for a client to arrive.
    while (!eventConnection_ && eventListener_) {
        auto accepted = eventListener_->Accept(win::Now());
        if (!accepted) break;
        // Only the user's own processes may listen to the user's events.
        if (accepted->peer().uid == ::geteuid())
            eventConnection_ = std::make_shared<win::PipeConnection>(std::move(*accepted));
    }
    if (!eventConnection_) win::SetLastError(win::ERROR_PIPE_NOT_CONNECTED);
    // Shared, so a sender can write without connectionMutex_ while Release disconnects the pipe.
    return eventConnection_;
}

HRESULT XPInstance::SendEvent(const _dataPacket& event) {
    std::lock_guard lock(sendMutex_);
    if (released_ || !namedEvent_) return E_UNEXPECTED;
    const win::NamedEvent& unconsumed = *namedEvent_;
    const BusyWaitResult wait = WaitWhileBusy(
        [&]() -> std::optional<bool> {
            // Still signalled means the client has not finished the previous event. The event is
            // manual-reset, so looking does not clear it.
            return unconsumed.Wait(win::Now()) == win::WaitStatus::Signalled;
        },
        [&] { return released_.load(); });
    if (wait == BusyWaitResult::StillBusy) return S_FALSE;
    if (wait == BusyWaitResult::Failed) return E_UNEXPECTED;
    const auto connection = EventConnection();
    if (!connection || !WritePacket(event, *connection)) return E_UNEXPECTED;
    // Set only after the whole packet is written, so a failed write never signals an event.
    unconsumed.Set();
    return S_OK;
}

void XPInstance::Release() {
    // Set before sendMutex_ is taken: a waiting sender holds that lock and gives up on seeing this
    // flag.
    released_ = true;
    requestPipe_.Disconnect();
    {
        std::lock_guard lock(connectionMutex_);
        if (eventConnection_) eventConnection_->Disconnect();  // wakes a sender blocked writing
    }
    std::lock_guard lock(sendMutex_);
    std::lock_guard connectionLock(connectionMutex_);
    eventConnection_.reset();
    eventListener_.reset();
    namedEvent_.reset();
}

}  // namespace vl::xp
