// A receiver's watcher thread: it wakes whenever anything happens on the bus, finds the broadcasts
// made since it last looked (BroadcastScanner) and delivers each, one at a time, by calling the
// receiver's private member of its event through the Global Interface Table, so that the call
// runs in the receiver's apartment (on its creating thread, when that thread pumps messages).
//
// Broadcasts that arrive while a delivery waits for the apartment are counted, not lost: they are
// delivered when the watcher looks again.
#pragma once

#include <memory>
#include <thread>

#include "ipc/qlCommunicationControl/qlCommunicationCells.h"
#include "platform/com/com_ptr.h"
#include "platform/com/global_interface_table.h"
#include "platform/win/message_queue.h"

namespace vl::ipc {

class ReceiverWatcher {
public:
    // Takes what is on the bus now as seen, then starts the thread. The cookies name the two
    // private interfaces of the receiver (or its relay) in `table`.
    ReceiverWatcher(std::shared_ptr<const qlCommunicationCells> cells,
                    com::ComPtr<IGlobalInterfaceTable> table, DWORD privateCookie,
                    DWORD private2Cookie);
    ~ReceiverWatcher();
    ReceiverWatcher(const ReceiverWatcher&) = delete;
    ReceiverWatcher& operator=(const ReceiverWatcher&) = delete;

    // Ends the thread and waits for it. On the thread that owns the receiver's apartment, calls
    // that the watcher makes into it meanwhile still run (they find nothing to deliver to once the
    // receiver is detached). From inside a delivery, or on the watcher itself, the thread cannot be
    // waited for; it is then left to end on its own, holding nothing of the receiver.
    void Stop();

private:
    struct State;
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
    win::ThreadId owner_ = 0;
};

// Whether the calling thread is inside a delivery made by a watcher (see Stop).
bool InsideBusDelivery();

// Marks the calling thread as inside a delivery for its lifetime.
class BusDeliveryScope {
public:
    BusDeliveryScope();
    ~BusDeliveryScope();
    BusDeliveryScope(const BusDeliveryScope&) = delete;
    BusDeliveryScope& operator=(const BusDeliveryScope&) = delete;
};

}  // namespace vl::ipc
