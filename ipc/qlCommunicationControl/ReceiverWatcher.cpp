/*
 * Turns the counts on the bus into calls on a receiver, and ends that work without deadlock. The
 * constructor puts what the loop needs in a State shared with the thread, so a detached thread
 * still has valid data. Run repeats three steps: read the generation, scan and deliver, wait for a
 * new generation. Stop raises a flag, wakes the loop, then joins or detaches, depending partly on
 * the calling thread's delivery depth.
 */
#include "ipc/qlCommunicationControl/ReceiverWatcher.h"

#include <atomic>

#include "interfaces/QLCOMMUNICATIONCONTROLLib.h"
#include "ipc/qlCommunicationControl/BroadcastScanner.h"
#include "ipc/qlCommunicationControl/BusEvents.h"
#include "ipc/qlCommunicationControl/ReceiverProxies.h"
#include "platform/com/apartment.h"
#include "platform/win/clock.h"

namespace vl::ipc {
namespace {

// A count, not a flag: a callback that pumps messages may take a nested delivery, whose end (2 to
// 1) must leave the outer one marked.
thread_local int tDeliveryDepth = 0;

using PrivateMember = HRESULT (IqlCommunicationReceiverPrivate::*)();
using Private2Member = HRESULT (IqlCommunicationReceiverPrivate2::*)();

// The private member of each bus event, in event order.
#define VL_FIRST_MEMBER(number, event, controllerMember, value, privateMember, ...) \
    &IqlCommunicationReceiverPrivate::privateMember,
#define VL_SECOND_MEMBER(number, event, controllerMember, value, privateMember, ...) \
    &IqlCommunicationReceiverPrivate2::privateMember,
constexpr PrivateMember kPrivateMembers[] = {VL_BUS_EVENTS_OF_FIRST_INTERFACES(VL_FIRST_MEMBER)};
constexpr Private2Member kPrivate2Members[] = {
    VL_BUS_EVENTS_OF_SECOND_INTERFACES(VL_SECOND_MEMBER)};
#undef VL_FIRST_MEMBER
#undef VL_SECOND_MEMBER
// 17 - 1 = 16 and 22 - 17 + 1 = 6. Run indexes by event number: event 16 is slot 15 here, event 17
// slot 0 of the second table.
static_assert(std::size(kPrivateMembers) == kFirstEventOfSecondInterface - 1);
static_assert(std::size(kPrivate2Members) == kLastEvent - kFirstEventOfSecondInterface + 1);

}  // namespace

bool InsideBusDelivery() {
    return tDeliveryDepth > 0;
}
BusDeliveryScope::BusDeliveryScope() {
    ++tDeliveryDepth;
}
BusDeliveryScope::~BusDeliveryScope() {
    --tDeliveryDepth;
}

struct ReceiverWatcher::State {
    // Must stay declared before `scanner`, which is built from its signals and keeps a reference
    // to them.
    std::shared_ptr<const qlCommunicationCells> cells;
    com::ComPtr<IGlobalInterfaceTable> table;
    DWORD privateCookie = 0;
    DWORD private2Cookie = 0;
    BroadcastScanner scanner;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};

    State(std::shared_ptr<const qlCommunicationCells> c, com::ComPtr<IGlobalInterfaceTable> t,
          DWORD p1, DWORD p2)
        : cells(std::move(c)),
          table(std::move(t)),
          privateCookie(p1),
          private2Cookie(p2),
          scanner(cells->signals()) {}
};

ReceiverWatcher::ReceiverWatcher(std::shared_ptr<const qlCommunicationCells> cells,
                                 com::ComPtr<IGlobalInterfaceTable> table, DWORD privateCookie,
                                 DWORD private2Cookie)
    : state_(std::make_shared<State>(std::move(cells), std::move(table), privateCookie,
                                     private2Cookie)),
      owner_(win::CurrentThreadId()) {
    thread_ = std::thread(&ReceiverWatcher::Run, state_);
}

ReceiverWatcher::~ReceiverWatcher() {
    Stop();
}

void ReceiverWatcher::Stop() {
    // Already joined or detached, as when the destructor follows an explicit Stop.
    if (!thread_.joinable()) return;
    // Set before the Touch: a loop that missed the flag read its generation earlier, so its wait
    // ends at once.
    state_->stop = true;
    state_->cells->signals().Touch();
    // Inside a delivery (the watcher may be waiting for the very call this thread is in), or on
    // the watcher itself (a receiver of the multi-threaded apartment is called there): the thread
    // ends on its own once the call returns.
    if (InsideBusDelivery() || std::this_thread::get_id() == thread_.get_id()) {
        thread_.detach();
        return;
    }
    // The watcher may be waiting for a call into this thread: let such calls run.
    if (win::CurrentThreadId() == owner_) {
        // `finished` posts no message, so the 5 ms limit makes sure it is checked again.
        while (!state_->finished)
            win::WaitMessage(win::Now() + win::Millis(5));
    }
    thread_.join();
}

void ReceiverWatcher::Run(std::shared_ptr<State> state) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        // This block releases both pointers before CoUninitialize.
        com::ComPtr<IqlCommunicationReceiverPrivate> first;
        com::ComPtr<IqlCommunicationReceiverPrivate2> second;
        // If either lookup fails the loop is skipped, but `finished` is still set, so Stop does
        // not hang.
        const bool reachable =
            SUCCEEDED(state->table->GetInterfaceFromGlobal(
                state->privateCookie, IID_IqlCommunicationReceiverPrivate, first.put_void())) &&
            SUCCEEDED(state->table->GetInterfaceFromGlobal(
                state->private2Cookie, IID_IqlCommunicationReceiverPrivate2, second.put_void()));
        const BusSignals& signals = state->cells->signals();
        while (reachable) {
            // Read before the scan: a broadcast made during scan or delivery changes it, and the
            // wait below returns immediately.
            const std::uint32_t generation = signals.Generation();
            if (state->stop) break;
            for (const int event : state->scanner.Scan(state->cells->ClientCount(), win::Now())) {
                if (state->stop) break;
                // Results are the receiver's own business: its private members answer S_OK.
                if (event < kFirstEventOfSecondInterface)
                    (first.get()->*kPrivateMembers[event - 1])();
                else
                    (second.get()->*kPrivate2Members[event - kFirstEventOfSecondInterface])();
            }
            if (state->stop) break;
            signals.WaitForChange(generation, std::nullopt);
        }
    }
    // The owner may keep State longer than this thread runs, so the table is released here, while
    // COM is still initialised.
    state->table.reset();
    CoUninitialize();
    state->finished = true;
}

}  // namespace vl::ipc
