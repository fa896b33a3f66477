// The client's exports: the handle they take is the XPClientConnection that
// XPCreateClientConnection made. The connection exports report their own failures; the typed
// request functions are thin forms of XPInvokeOperation and do not.
#include <memory>

#include "ipc/XpBridge/ErrorReport.h"
#include "ipc/XpBridge/XPClientConnection.h"
#include "ipc/XpBridge/XpBridge.h"
#include "platform/com/bstr.h"

using vl::xp::Reported;
using vl::xp::XPClientConnection;

namespace {

// A request without arguments whose answer's first argument is wanted.
HRESULT Ask(void* connection, ULONG id, USHORT kind, vl::com::Variant& result) {
    return XPInvokeOperation(connection, 0, id, kind, nullptr, &result);
}

// The numeric getters take the low bits of the answer's value, whatever its type.
template <typename T>
LONG GetNumber(void* connection, ULONG id, USHORT kind, T* value) {
    if (!value) return E_INVALIDARG;
    vl::com::Variant result;
    const HRESULT hr = Ask(connection, id, kind, result);
    // An answer of 70000 read through a SHORT pointer keeps its low 16 bits and gives 4464. After
    // a failure *value is left as it was.
    if (SUCCEEDED(hr)) *value = static_cast<T>(result.llVal);
    return hr;
}

// An answer that is not a text, or holds a null one, gives a new empty string instead of an error.
// On success the caller owns the string; on failure *value is untouched.
LONG GetText(void* connection, ULONG id, USHORT kind, BSTR* value) {
    if (!value) return E_INVALIDARG;
    vl::com::Variant result;
    const HRESULT hr = Ask(connection, id, kind, result);
    if (FAILED(hr)) return hr;
    if (result.vt == VT_BSTR && result.bstrVal) {
        *value = std::exchange(result.bstrVal, nullptr);
        // The string has moved to the caller, so the type is cleared as well and result no longer
        // claims to hold one when it is destroyed.
        result.vt = VT_EMPTY;
    } else {
        *value = SysAllocString(u"");
    }
    return hr;
}

// value is this call's own copy, and its address serves as an array of one argument.
LONG Put(void* connection, ULONG id, VARIANT value) {
    return XPInvokeOperation(connection, 1, id, XP_KIND_PROPERTY_PUT, &value, nullptr);
}

}  // namespace

LONG XPCreateClientConnection(const OLECHAR* pipeName, XPClientCallback callback, void* user,
                              void** connection) {
    constexpr auto kName = u"XPCreateClientConnection";
    if (!pipeName || !connection) return Reported(E_INVALIDARG, kName);
    std::unique_ptr<XPClientConnection> made;
    const LONG result = XPClientConnection::Create(pipeName, callback, user, made);
    // Only an exact S_OK passes ownership to the caller, who ends it through
    // XPCloseClientConnection. With another result *connection is not written, and made destroys
    // what it may hold.
    if (result == S_OK) *connection = made.release();
    return Reported(result, kName);
}

LONG XPSendData(void* connection, _dataPacket* request, _dataPacket** reply) {
    constexpr auto kName = u"XPSendData";
    if (!connection || !request || !reply) return Reported(E_INVALIDARG, kName);
    vl::xp::PacketPtr answer;
    // Once the arguments pass, *reply is written whatever the result, and is null when SendData
    // left no answer. A packet returned there belongs to the caller.
    const HRESULT hr = static_cast<XPClientConnection*>(connection)->SendData(*request, answer);
    *reply = answer.release();
    return Reported(hr, kName);
}

LONG XPInvokeOperation(void* connection, USHORT argc, ULONG id, USHORT kind, VARIANT* args,
                       VARIANT* result) {
    // The typed overloads below and the helpers above leave a null handle to this test.
    if (!connection) return E_INVALIDARG;
    return static_cast<XPClientConnection*>(connection)->Invoke(argc, id, kind, args, result);
}

LONG XPInvokeOperation(void* connection, ULONG id) {
    return XPInvokeOperation(connection, 0, id, XP_KIND_METHOD, nullptr, nullptr);
}

LONG XPInvokeOperation(void* connection, ULONG id, SHORT* value) {
    return GetNumber(connection, id, XP_KIND_METHOD, value);
}

LONG XPInvokeOperation(void* connection, ULONG id, LONG* value) {
    return GetNumber(connection, id, XP_KIND_METHOD, value);
}

LONG XPInvokeOperation(void* connection, ULONG id, BSTR* value) {
    return GetText(connection, id, XP_KIND_METHOD, value);
}

LONG XPGetProperty(void* connection, ULONG id, SHORT* value) {
    return GetNumber(connection, id, XP_KIND_PROPERTY_GET, value);
}

LONG XPGetProperty(void* connection, ULONG id, LONG* value) {
    return GetNumber(connection, id, XP_KIND_PROPERTY_GET, value);
}

LONG XPGetProperty(void* connection, ULONG id, BSTR* value) {
    return GetText(connection, id, XP_KIND_PROPERTY_GET, value);
}

// A SHORT travels as VT_BOOL and a LONG as VT_I4, so the overload the caller's argument type picks
// decides the type code sent.
LONG XPSetProperty(void* connection, ULONG id, SHORT value) {
    VARIANT v{};
    v.vt = VT_BOOL;
    v.boolVal = value;  // carried unchanged: 1 stays 1
    return Put(connection, id, v);
}

LONG XPSetProperty(void* connection, ULONG id, LONG value) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = value;
    return Put(connection, id, v);
}

LONG XPSetProperty(void* connection, ULONG id, BSTR value) {
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = value;  // the caller's: measured by its length, not freed
    return Put(connection, id, v);
}

LONG XPCloseClientConnection(void* connection) {
    constexpr auto kName = u"XPCloseClientConnection";
    if (!connection) return Reported(E_INVALIDARG, kName);
    // The handle dangles from here on: no other export may still be using it or be given it again,
    // a second close included.
    delete static_cast<XPClientConnection*>(connection);
    return Reported(S_OK, kName);
}
