#include "ipc/XpBridge/XPManager.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "ipc/XpBridge/DataPacket.h"
#include "ipc/XpBridge/PacketPipe.h"
#include "ipc/XpBridge/XPInstance.h"
#include "platform/base/text.h"
#include "platform/base/try.h"
#include "platform/win/clock.h"
#include "platform/win/last_error.h"
#include "platform/win/pipe.h"

namespace vl::xp {

struct XPManager::State {
    XPServerCallback callback = nullptr;
    void* user = nullptr;
    // Set up before the accept thread starts and used by it; Close cancels it from its own thread
    // and ends it once the accept thread is gone.
    std::optional<win::PipeListener> listener;
    // Makes this manager's event pipe names its own among every server of the user.
    std::u16string nameTag;
    std::atomic<bool> closing{false};
    std::atomic<ULONG> clientCounter{0};

    std::mutex listMutex;
    std::vector<std::shared_ptr<XPInstance>> clients;  // in order of connection

    // The monitor threads. A thread that returns moves itself from `monitors` to `ended`; it is
    // joined before the next client is accepted (and by Close), so the process never has more
    // than XP_MOST_CLIENTS of them, also while they end.
    std::mutex monitorsMutex;
    std::condition_variable monitorsChanged;  // one ended, or closing began
    std::list<std::thread> monitors;
    std::list<std::thread> ended;
    std::uint64_t endings = 0;  // monitor threads that have returned, ever

    std::vector<std::shared_ptr<XPInstance>> Clients() {
        std::lock_guard lock(listMutex);
        return clients;
    }
    void Unlist(const XPInstance* client) {
        std::lock_guard lock(listMutex);
        std::erase_if(clients, [&](const auto& c) { return c.get() == client; });
    }
    LONG Notify(ULONG clientId, ULONG notice) {
        const auto packet = BuildPacket(0, notice, XP_KIND_INTERNAL, nullptr);
        if (!packet) return packet.error();
        _dataPacket* ignored = nullptr;  // a reply to a notice is neither sent nor released
        return callback(clientId, user, packet->get(), &ignored);
    }
};

namespace {

using State = XPManager::State;

// The manager whose client the calling thread serves, if any: a callback that closes its own
// manager runs on a monitor thread that this close cannot wait for. (Callbacks run on monitor
// threads alone, never on the accept thread.)
thread_local const State* tMonitorOf = nullptr;

std::u16string Number(std::uint64_t n) {
    return text::FromUtf8(std::to_string(n));
}

// The event pipe of client n is "VLXP_CLIENT_PIPE_<n>" followed by the manager's tag.
std::u16string EventNameOf(const State& state, ULONG clientId) {
    return u"VLXP_CLIENT_PIPE_" + Number(clientId) + state.nameTag;
}

// One request of a client: the callback's result and reply, or the library's own answer.
HRESULT Dispatch(State& state, XPInstance& client, _dataPacket* request, PacketPtr& reply) {
    if (request->kind != XP_KIND_INTERNAL) {
        _dataPacket* answer = nullptr;
        const HRESULT hr = state.callback(client.clientId(), state.user, request, &answer);
        reply.reset(answer);
        if (SUCCEEDED(hr) && reply && IsChunkHeader(BytesOf(reply.get()))) return E_INVALIDARG;
        return hr;
    }
    if (request->id != XP_MSG_EVENT_PIPE) return E_INVALIDARG;
    VARIANT name{};
    name.vt = VT_BSTR;
    name.bstrVal = com::AllocBstr(client.eventName());
    auto answer = BuildPacket(1, XP_MSG_EVENT_PIPE, XP_KIND_REPLY, &name);
    SysFreeString(name.bstrVal);
    if (!answer) return answer.error();
    reply = std::move(*answer);
    return S_OK;
}

bool WriteResultCode(const win::PipeConnection& pipe, HRESULT hr) {
    std::byte code[sizeof hr];
    std::memcpy(code, &hr, sizeof hr);
    return pipe.Write(code);
}

// Serves one client's requests, one at a time, until its request pipe breaks.
HRESULT MonitorClient(State& state, const std::shared_ptr<XPInstance>& client) {
    const win::PipeConnection& pipe = client->requestPipe();
    PacketBuffer buffer;  // every request of this client is read into it
    HRESULT result = S_OK;
    for (;;) {
        _dataPacket* request = nullptr;
        bool inStep = false;
        const HRESULT read = ReadNextPacket(pipe, buffer, request, &inStep);
        PacketPtr reply;
        if (read == S_OK) {
            result = Dispatch(state, *client, request, reply);
        } else if (read == XP_E_BADPACKET && inStep) {
            // Answered as a request that failed: the client's next message is its next request.
            result = read;
        } else {
            // A pipe that broke is the client's way of leaving; anything else is an error.
            if (FAILED(read)) result = read;
            break;
        }
        bool written;
        if (SUCCEEDED(result) && reply) {
            written = WritePacket(*reply, pipe);
        } else {
            XPLogEntryPointError(result, u"XPInstanceMonitorThreadProc - function error");
            written = WriteResultCode(pipe, result);
        }
        if (!written) break;
        buffer.TrimAfterUse();
        result = S_OK;
    }
    if (!state.closing) state.Notify(client->clientId(), XP_MSG_GONE);
    state.Unlist(client.get());
    client->Release();
    return result;
}

// Sets the client up, announces it to the callback and lists it. This runs on the client's own
// thread: a slow "connected" callback holds up the one client it is about, which waits for the
// answer to its name question meanwhile, and never the clients that connect after it. False when
// the client is not served: turned away (`result` says why), or the manager is closing.
bool Admit(State& state, const std::shared_ptr<XPInstance>& client, HRESULT& result) {
    result = S_OK;
    if (state.closing) return false;
    result = client->SetUp();
    if (SUCCEEDED(result)) result = state.Notify(client->clientId(), XP_MSG_CONNECTED);
    if (FAILED(result)) return false;
    std::lock_guard lock(state.listMutex);
    // Close sets `closing` before it takes the list: a client listed before that is one it ends,
    // and one that comes later (a callback that closed the manager, for one) is served by nobody.
    if (state.closing) return false;
    // In the order the clients connected, whichever callback returned first.
    const auto later = std::upper_bound(
        state.clients.begin(), state.clients.end(), client->clientId(),
        [](ULONG id, const std::shared_ptr<XPInstance>& c) { return id < c->clientId(); });
    state.clients.insert(later, client);
    return true;
}

// XPInstanceMonitorThreadProc: admits the client, then serves it.
HRESULT ServeClient(State& state, const std::shared_ptr<XPInstance>& client) {
    HRESULT result = S_OK;
    if (!Admit(state, client, result)) {
        client->Release();  // its connection ends: it hears at once
        return result;
    }
    return MonitorClient(state, client);
}

// Joins the monitor threads that have returned (`lock` holds monitorsMutex; it is let go
// meanwhile).
void JoinEnded(State& state, std::unique_lock<std::mutex>& lock) {
    std::list<std::thread> ended;
    ended.splice(ended.end(), state.ended);
    lock.unlock();
    for (std::thread& thread : ended)
        thread.join();
    lock.lock();
}

// Waits until fewer than XP_MOST_CLIENTS clients are served: until then new clients wait to be
// accepted, as they would for a busy server. False once the manager closes.
bool WaitForRoom(State& state) {
    std::unique_lock lock(state.monitorsMutex);
    state.monitorsChanged.wait(lock, [&] {
        return state.closing || state.monitors.size() < std::size_t(XP_MOST_CLIENTS);
    });
    JoinEnded(state, lock);
    return !state.closing;
}

// After a failed accept, most likely for want of descriptors or memory (the connection still
// waits to be accepted): waits until a client has left, which gives some back, or a while has
// passed. False once the manager closes.
bool PauseAfterFailedAccept(State& state) {
    constexpr win::Millis kRetryAfter{100};
    std::unique_lock lock(state.monitorsMutex);
    const std::uint64_t endings = state.endings;
    win::WaitUntil(state.monitorsChanged, lock, win::Now() + kRetryAfter,
                   [&] { return state.closing || state.endings != endings; });
    return !state.closing;
}

void StartMonitor(const std::shared_ptr<State>& state, const std::shared_ptr<XPInstance>& client) {
    std::lock_guard lock(state->monitorsMutex);
    // The thread reaches its own entry only under the mutex, so not before it is filled in.
    const auto self = state->monitors.emplace(state->monitors.end());
    try {
        *self = std::thread([state, client = client, self]() mutable {
            tMonitorOf = state.get();
            XPLogEntryPointError(ServeClient(*state, client), u"XPInstanceMonitorThreadProc");
            client.reset();  // its connection closes now, unless an event is being sent to it
            std::lock_guard ending(state->monitorsMutex);
            state->ended.splice(state->ended.end(), state->monitors, self);
            ++state->endings;
            state->monitorsChanged.notify_all();
        });
    } catch (const std::system_error&) {
        state->monitors.erase(self);
        throw;
    }
}

// Connected: the client gets the next id, and a thread of its own that admits and serves it.
HRESULT Accepted(const std::shared_ptr<State>& state, win::PipeConnection connection) {
    const ULONG clientId = ++state->clientCounter;
    auto client = std::make_shared<XPInstance>(clientId, std::move(connection),
                                               EventNameOf(*state, clientId));
    try {
        StartMonitor(state, client);
    } catch (const std::system_error&) {
        client->Release();
        return E_UNEXPECTED;
    }
    return S_OK;
}

// A connection whose client has closed it already, having sent nothing (one made and closed at
// once): nobody is there to set up or to announce.
bool LeftAlready(const win::PipeConnection& connection) {
    LSTATUS error = ERROR_SUCCESS;
    return !connection.Peek(&error) && error == win::ERROR_BROKEN_PIPE;
}

// XpBridgeManagerThreadProc: accepts clients until the manager closes, XP_MOST_CLIENTS at a time.
// A client that cannot be admitted (its thread cannot start, its set-up fails, or the callback
// refuses it) is turned away alone: its connection ends, so it hears at once, and the others are
// served. An accept that fails (at the process's descriptor limit, say) is tried again after a
// pause, the connection waiting meanwhile; it is reported once for a run of failures.
HRESULT AcceptClients(const std::shared_ptr<State>& state) {
    constexpr auto kName = u"XpBridgeManagerThreadProc";
    bool failing = false;
    while (WaitForRoom(*state)) {
        LSTATUS error = ERROR_SUCCESS;
        auto connection = state->listener->Accept(std::nullopt, &error);
        if (!connection) {
            if (error == win::ERROR_OPERATION_ABORTED) break;
            if (!failing) XPLogEntryPointError(E_UNEXPECTED, kName);
            failing = true;
            if (!PauseAfterFailedAccept(*state)) break;
            continue;
        }
        failing = false;
        // Only the user's own processes may call the server.
        if (connection->peer().uid != ::geteuid()) {
            XPLogEntryPointError(E_ACCESSDENIED, kName);
            continue;
        }
        if (LeftAlready(*connection)) continue;
        XPLogEntryPointError(Accepted(state, std::move(*connection)), kName);
    }
    return S_OK;
}

}  // namespace

XPManager::XPManager(std::shared_ptr<State> state) : state_(std::move(state)) {}

HRESULT XPManager::Create(std::u16string_view pipeName, XPServerCallback callback, void* user,
                          std::unique_ptr<XPManager>& manager) {
    static std::atomic<unsigned> managersOfThisProcess{0};
    auto state = std::make_shared<State>();
    state->callback = callback;
    state->user = user;
    state->nameTag =
        u"_" + Number(std::uint64_t(::getpid())) + u"_" + Number(++managersOfThisProcess);
    state->listener = win::PipeListener::Create(pipeName);
    if (!state->listener) return E_UNEXPECTED;
    std::unique_ptr<XPManager> created(new XPManager(state));
    try {
        created->acceptThread_ = std::thread(
            [state] { XPLogEntryPointError(AcceptClients(state), u"XpBridgeManagerThreadProc"); });
    } catch (const std::system_error&) {
        created->closed_ = true;
        return E_UNEXPECTED;
    }
    std::this_thread::yield();
    manager = std::move(created);
    return S_OK;
}

XPManager::~XPManager() {
    if (!closed_) Close();
}

HRESULT XPManager::FireServerEvent(const _dataPacket& event) {
    VL_RETURN_IF_FAILED(CheckOutgoing(event));
    for (const auto& client : state_->Clients())
        client->SendEvent(event);
    return S_OK;
}

HRESULT XPManager::FireClientEvent(ULONG clientId, const _dataPacket& event) {
    VL_RETURN_IF_FAILED(CheckOutgoing(event));
    std::shared_ptr<XPInstance> client;
    {
        std::lock_guard lock(state_->listMutex);
        const auto it = std::find_if(state_->clients.begin(), state_->clients.end(),
                                     [&](const auto& c) { return c->clientId() == clientId; });
        if (it == state_->clients.end()) return E_INVALIDARG;
        client = *it;
    }
    return client->SendEvent(event);
}

HRESULT XPManager::Close() {
    closed_ = true;
    State& state = *state_;
    state.closing = true;
    const bool onOwnMonitor = tMonitorOf == state_.get();

    if (state.listener) state.listener->Cancel();
    {
        // Wakes the accept thread where it waits for room or after a failed accept.
        std::lock_guard lock(state.monitorsMutex);
        state.monitorsChanged.notify_all();
    }
    if (acceptThread_.joinable()) acceptThread_.join();

    if (const auto closingNotice = BuildPacket(0, XP_MSG_CLOSING, XP_KIND_INTERNAL, nullptr))
        FireServerEvent(**closingNotice);

    for (const auto& client : state.Clients())
        client->requestPipe().Disconnect();
    // Every monitor thread ends through its broken pipe, after any callback it runs returns. One
    // that runs the callback which is closing us cannot be waited for; it ends after it returns.
    const std::size_t remaining = onOwnMonitor ? 1 : 0;
    std::unique_lock lock(state.monitorsMutex);
    state.monitorsChanged.wait(lock, [&] { return state.monitors.size() <= remaining; });
    for (std::thread& own : state.monitors)
        own.detach();
    JoinEnded(state, lock);
    lock.unlock();
    state.listener.reset();  // the pipe's name is free again at once
    return S_OK;
}

}  // namespace vl::xp
