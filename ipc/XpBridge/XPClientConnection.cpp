#include "ipc/XpBridge/XPClientConnection.h"

#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "ipc/XpBridge/BusyWait.h"
#include "ipc/XpBridge/PacketBuffer.h"
#include "ipc/XpBridge/PacketPipe.h"
#include "platform/base/try.h"
#include "platform/com/bstr.h"
#include "platform/win/last_error.h"
#include "platform/win/named_event.h"
#include "platform/win/pipe.h"

namespace vl::xp {

struct XPClientConnection::State {
    XPClientCallback callback = nullptr;
    void* user = nullptr;
    std::optional<win::PipeConnection> requestPipe;
    std::optional<win::PipeConnection> eventPipe;
    std::optional<win::NamedEvent> namedEvent;
    // The request pipe's packets: the request being built and its answer (requests do not overlap).
    PacketBuffer requestBuffer;
};

namespace {

constexpr std::size_t kMaxPathLength = 259;             // the platform's path buffer, less its NUL
constexpr HRESULT kPathTooLong = HRESULT(0x8007007Au);  // ERROR_INSUFFICIENT_BUFFER

thread_local const XPClientConnection::State* tEventThreadOf = nullptr;

// A pipe whose other end is not one of the user's own processes is not used.
std::optional<win::PipeConnection> ConnectToOwnServer(std::u16string_view path) {
    auto pipe = win::PipeConnection::Connect(path, win::Now());
    if (pipe && pipe->peer().uid != ::geteuid()) {
        win::SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    return pipe;
}

// XPClientConnectionThreadProc: hands every event to the callback until the event pipe breaks,
// or an event comes without its named event.
HRESULT DeliverEvents(const XPClientConnection::State& state) {
    PacketBuffer buffer;
    HRESULT result = S_OK;
    while (SUCCEEDED(result)) {
        _dataPacket* event = nullptr;
        if (const HRESULT hr = ReadNextPacket(*state.eventPipe, buffer, event); hr != S_OK) {
            if (FAILED(hr)) result = hr;
            break;
        }
        // The server sets the named event right after writing; it is the sign that the event
        // was meant for us.
        if (state.namedEvent->Wait(win::DeadlineAfterMs(3000)) == win::WaitStatus::Signalled) {
            if (state.callback) state.callback(state.user, event);
        } else {
            result = E_UNEXPECTED;
        }
        buffer.TrimAfterUse();
        state.namedEvent->Reset();  // the server may send the next one
    }
    return result;
}

}  // namespace

XPClientConnection::XPClientConnection(std::shared_ptr<State> state) : state_(std::move(state)) {}

LONG XPClientConnection::Create(std::u16string_view pipeName, XPClientCallback callback, void* user,
                                std::unique_ptr<XPClientConnection>& connection) {
    auto state = std::make_shared<State>();
    state->callback = callback;
    state->user = user;
    std::unique_ptr<XPClientConnection> made(new XPClientConnection(state));
    if (const LONG result = made->Connect(pipeName); result != S_OK) return result;
    try {
        made->eventThread_ = std::thread([state] {
            tEventThreadOf = state.get();
            XPLogEntryPointError(DeliverEvents(*state), u"XPClientConnectionThreadProc");
        });
    } catch (const std::system_error&) {
        return E_UNEXPECTED;
    }
    connection = std::move(made);
    return S_OK;
}

LONG XPClientConnection::Connect(std::u16string_view pipeName) {
    state_->requestPipe = ConnectToOwnServer(pipeName);
    if (!state_->requestPipe) return XP_SERVER_UNAVAILABLE;

    VARIANT name{};
    if (const HRESULT hr = Invoke(0, XP_MSG_EVENT_PIPE, XP_KIND_INTERNAL, nullptr, &name,
                                  win::DeadlineAfter(kNameQueryTime));
        FAILED(hr))
        return hr == XP_E_TIMEOUT ? XP_SERVER_UNAVAILABLE : hr;
    const com::Bstr eventName = com::Bstr::Adopt(name.vt == VT_BSTR ? name.bstrVal : nullptr);
    if (name.vt != VT_BSTR) VariantClear(&name);
    if (eventName.IsNull()) return E_UNEXPECTED;
    const std::u16string path = u"\\\\.\\pipe\\" + eventName.str();
    if (path.size() > kMaxPathLength) return kPathTooLong;
    state_->eventPipe = ConnectToOwnServer(path);
    if (!state_->eventPipe) return E_UNEXPECTED;
    if (auto opened = win::NamedEvent::Open(eventName.view()))
        state_->namedEvent = std::move(*opened);
    if (!state_->namedEvent) return E_UNEXPECTED;
    return S_OK;
}

XPClientConnection::~XPClientConnection() {
    // Our end of both pipes fails at once, so the event thread ends as soon as a callback it
    // runs returns; the server sees this client go.
    if (state_->requestPipe) state_->requestPipe->Disconnect();
    if (state_->eventPipe) state_->eventPipe->Disconnect();
    if (eventThread_.joinable()) {
        if (tEventThreadOf == state_.get())
            eventThread_.detach();  // closed by its own callback: it ends after it returns
        else
            eventThread_.join();
    }
}

HRESULT XPClientConnection::SendData(const _dataPacket& request, PacketPtr& reply,
                                     win::Deadline answerBy) {
    reply.reset();
    VL_RETURN_IF_FAILED(CheckOutgoing(request));
    _dataPacket* answer = nullptr;
    const HRESULT hr = Exchange(request, answer, answerBy);
    if (hr == S_OK && answer) {
        reply = ClonePacket(*answer);
        if (!reply) return E_OUTOFMEMORY;
    }
    state_->requestBuffer.TrimAfterUse();
    return hr;
}

HRESULT XPClientConnection::Exchange(const _dataPacket& request, _dataPacket*& reply,
                                     win::Deadline answerBy) {
    reply = nullptr;
    if (request.kind == XP_KIND_INTERNAL && request.id == XP_MSG_CHUNKS) return E_INVALIDARG;
    const win::PipeConnection& pipe = *state_->requestPipe;
    // An answer that nobody read would be taken for the answer to this request.
    switch (WaitWhileBusy([&]() -> std::optional<bool> {
        const auto waiting = pipe.Peek();
        if (!waiting) return std::nullopt;
        return *waiting > 0;
    })) {
        case BusyWaitResult::Failed:
            return E_UNEXPECTED;
        case BusyWaitResult::StillBusy:
            return S_FALSE;
        case BusyWaitResult::Clear:
            break;
    }
    if (!WritePacket(request, pipe)) return E_UNEXPECTED;
    // The request may lie in the buffer: it has been sent, the answer takes its place.
    PacketBuffer& buffer = state_->requestBuffer;
    const MessageReader read = ReaderOf(pipe, answerBy);
    std::size_t received = 0;
    VL_RETURN_IF_FAILED(ReadFirstMessage(read, buffer, received));
    if (received == sizeof(HRESULT)) {
        HRESULT code;
        std::memcpy(&code, buffer.bytes().data(), sizeof code);
        return code;
    }
    return ReadPacket(received, PieceReaderOf(pipe, answerBy), buffer, reply);
}

HRESULT XPClientConnection::Invoke(USHORT argc, ULONG id, USHORT kind, const VARIANT* args,
                                   VARIANT* result, win::Deadline answerBy) {
    PacketBuffer& buffer = state_->requestBuffer;
    const HRESULT hr = InvokeInBuffer(argc, id, kind, args, result, answerBy);
    buffer.TrimAfterUse();
    return hr;
}

HRESULT XPClientConnection::InvokeInBuffer(USHORT argc, ULONG id, USHORT kind, const VARIANT* args,
                                           VARIANT* result, win::Deadline answerBy) {
    const auto request = BuildPacket(state_->requestBuffer, argc, id, kind, args);
    if (!request) return request.error();
    _dataPacket* reply = nullptr;
    const HRESULT hr = Exchange(**request, reply, answerBy);
    if (hr != S_OK || !reply || !result) return hr;
    const XPArgument first =
        reply->argc > 0 ? XPArguments(reply)[0] : XPArgument{VT_EMPTY, 0, 0, 0, {}};
    if (first.vt == VT_BSTR) {
        const std::u16string_view text = TextOf(*reply, 0);
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
        return result->bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    VARIANT value{};
    std::memcpy(&value, &first, sizeof first);  // a value that lies inside the record
    return VariantCopy(result, &value);
}

}  // namespace vl::xp
