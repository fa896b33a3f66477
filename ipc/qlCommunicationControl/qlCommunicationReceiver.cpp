/*
 * Turns bus broadcasts into calls on the registered callbacks. FinalConstruct opens the cells,
 * registers a relay in the global interface table and hands the resulting cookies to the watcher.
 * Each generated private member then goes through Deliver, which reads the event's cell once and
 * fans the value out over a snapshot of the callbacks. The callback map is shared by registration,
 * removal and delivery, and is touched only under its lock.
 */
#include "ipc/qlCommunicationControl/qlCommunicationReceiver.h"

#include <type_traits>

#include "platform/com/bstr.h"
#include "platform/com/variant.h"

namespace vl::ipc {

HRESULT qlCommunicationReceiver::FinalConstruct() {
    if (!cells_->OpenCells()) return E_FAIL;
    if (const HRESULT hr =
            com::CreateGlobalInterfaceTable(IID_IGlobalInterfaceTable, table_.put_void());
        FAILED(hr))
        return hr;
    // The relay is registered instead of the receiver because the table holds a reference to what
    // it is given. Registering the receiver itself would keep it alive through its own entry, and
    // its destructor would never run.
    relay_ = com::Make<ReceiverRelay>(this, this);
    if (!relay_) return E_OUTOFMEMORY;
    IUnknown* relay = relay_->Identity();
    // Registering on the creating thread ties the entry to that thread's apartment, and this is
    // what brings deliveries back to it. Each of the two interfaces needs its own entry and
    // cookie.
    if (const HRESULT hr = table_->RegisterInterfaceInGlobal(
            relay, IID_IqlCommunicationReceiverPrivate, &privateCookie_);
        FAILED(hr))
        return hr;
    if (const HRESULT hr = table_->RegisterInterfaceInGlobal(
            relay, IID_IqlCommunicationReceiverPrivate2, &private2Cookie_);
        FAILED(hr))
        return hr;
    // Comes last because the watcher takes both cookies, which exist only after the registrations
    // above.
    watcher_ = std::make_unique<ReceiverWatcher>(cells_, table_, privateCookie_, private2Cookie_);
    nextCookie_ = 1;
    return S_OK;
}

qlCommunicationReceiver::~qlCommunicationReceiver() {
    // Nothing reaches this object from now on, then the watcher ends.
    if (relay_) relay_->Detach();
    // The watcher has to go before the entries are revoked, since it works with the same table and
    // cookies.
    watcher_.reset();
    if (table_) {
        // A cookie is still 0 when FinalConstruct stopped before that registration, and there is
        // then nothing to revoke.
        if (privateCookie_) table_->RevokeInterfaceFromGlobal(privateCookie_);
        if (private2Cookie_) table_->RevokeInterfaceFromGlobal(private2Cookie_);
        table_.reset();
    }
    relay_.reset();
    // Callbacks that the client did not remove stay counted by the client counter, as they are
    // for a process that ends without removing them; delivery never depends on that count.
    std::map<LONG, com::ComPtr<Callback>> released;
    {
        // The map is emptied under the lock, but the callbacks are released when `released` goes
        // out of scope, after the unlock, because a release can run client code.
        std::lock_guard lock(callbacksMutex_);
        released.swap(callbacks_);
    }
}

HRESULT qlCommunicationReceiver::AddCallback(IqlCommunicationReceiverCallback* poCallback,
                                             LONG* lCookie) {
    if (!lCookie) return E_INVALIDARG;
    {
        // Taking the number and inserting under one lock keeps two threads from getting the same
        // cookie.
        std::lock_guard lock(callbacksMutex_);
        *lCookie = nextCookie_++;
        callbacks_.emplace(*lCookie, poCallback);
    }
    cells_->CountCallback(+1);
    return S_OK;
}

HRESULT qlCommunicationReceiver::RemoveCallback(LONG dwCookie) {
    // Declared outside the locked block so that the client's object is released after the unlock.
    com::ComPtr<Callback> removed;
    {
        std::lock_guard lock(callbacksMutex_);
        const auto it = callbacks_.find(dwCookie);
        // An unknown or already removed cookie leaves the client counter alone, so each
        // registration is counted down at most once.
        if (it == callbacks_.end()) return E_FAIL;
        removed = std::move(it->second);
        callbacks_.erase(it);
    }
    cells_->CountCallback(-1);
    return S_OK;
}

std::vector<com::ComPtr<IqlCommunicationReceiverCallback>> qlCommunicationReceiver::Snapshot()
    const {
    // The lock ends with this copy, before any callback runs. Were it held during the calls, a
    // callback that removes itself would deadlock, as std::mutex is not recursive.
    std::lock_guard lock(callbacksMutex_);
    std::vector<com::ComPtr<Callback>> held;
    held.reserve(callbacks_.size());
    for (const auto& [cookie, callback] : callbacks_)
        held.push_back(callback);
    return held;
}

template <typename Target, typename Call>
void qlCommunicationReceiver::FanOut(Call&& call) {
    for (const auto& callback : Snapshot()) {
        // AddCallback also stores a null pointer under a cookie, so an entry may be empty.
        if (!callback) continue;
        if constexpr (std::is_same_v<Target, Callback>) {
            call(*callback);
        } else {
            com::ComPtr<Target> second;
            // A callback without the second interface is passed over, whereas a failing call ends
            // the loop: if the second of three fails, the third is not called.
            if (FAILED(callback.As(second))) continue;
            if (FAILED(call(*second))) break;
        }
    }
}

template <typename Value>
Value qlCommunicationReceiver::ReadCell(int event) const {
    // Boolean cells are 2 bytes long, so they need the 16-bit read; a 32-bit one would run past
    // the cell.
    if constexpr (std::is_same_v<Value, VARIANT_BOOL>)
        return cells_->ReadBoolean(event);
    else
        return Value(cells_->ReadLong(event));
}

// Chosen for commands, whose callback member takes no argument; there is no cell to read, so the
// event number is ignored.
template <typename Target>
HRESULT qlCommunicationReceiver::Deliver(int, HRESULT (Target::*member)()) {
    FanOut<Target>([&](Target& c) { return (c.*member)(); });
    return S_OK;
}

// The compiler takes Value from the callback member's parameter, and that type decides how the
// cell is read. Reading once before the fan-out gives all callbacks the same value even if another
// process writes meanwhile.
template <typename Target, typename Value>
HRESULT qlCommunicationReceiver::Deliver(int event, HRESULT (Target::*member)(Value)) {
    if constexpr (std::is_same_v<Value, BSTR>) {
        // One string serves the whole fan-out and is freed after it, so a callback must copy the
        // name to keep it.
        const com::Bstr voice(cells_->ReadVoice());
        FanOut<Target>([&](Target& c) { return (c.*member)(voice.get()); });
    } else {
        const Value value = ReadCell<Value>(event);
        FanOut<Target>([&](Target& c) { return (c.*member)(value); });
        if constexpr (std::is_same_v<Value, VARIANT_BOOL>) {
            if (event == kSpeakingStateEvent) RaiseSpeakingStateChanged(value);
        }
    }
    return S_OK;
}

// After the callbacks: dispatch sinks by DISPID, then vtable sinks.
void qlCommunicationReceiver::RaiseSpeakingStateChanged(VARIANT_BOOL speaking) {
    dispatchEvents_.FireDispatch(DISPID_IqlCommunicationReceiverEvents_OnSpeakingStateChanged,
                                 {com::Variant::Bool(speaking)});
    vtableEvents_.ForEach<IqlVTBLCommunicationReceiverEvents>(
        [&](IqlVTBLCommunicationReceiverEvents& sink) { sink.OnSpeakingStateChanged(speaking); });
}

#define VL_DEFINE_DELIVERY(Interface, number, event, controllerMember, value, privateMember, \
                           callbackMember)                                                   \
    HRESULT qlCommunicationReceiver::privateMember() {                                       \
        return Deliver(event, &Interface::callbackMember);                                   \
    }
#define VL_DEFINE_FIRST(...) VL_DEFINE_DELIVERY(IqlCommunicationReceiverCallback, __VA_ARGS__)
#define VL_DEFINE_SECOND(...) VL_DEFINE_DELIVERY(IqlCommunicationReceiverCallback2, __VA_ARGS__)
// Between them the two lists must hold every row of VL_BUS_EVENTS, from which the header declares
// the members; a row in neither would leave a member undefined.
VL_BUS_EVENTS_OF_FIRST_INTERFACES(VL_DEFINE_FIRST)
VL_BUS_EVENTS_OF_SECOND_INTERFACES(VL_DEFINE_SECOND)
#undef VL_DEFINE_FIRST
#undef VL_DEFINE_SECOND
#undef VL_DEFINE_DELIVERY

}  // namespace vl::ipc
