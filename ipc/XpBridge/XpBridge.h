// XpBridge: two processes of the user call each other's operations and send each other events
// over named pipes. A server process creates a connection manager on a pipe name; client
// processes connect to it, send requests (method calls, property gets and puts) and get each
// answer back, and receive the server's events on a thread of the library.
//
// Everything travels as a packet, `_dataPacket`: one contiguous little-endian block, the same in
// memory and on the wire (docs/connection-library.md gives the bytes, for peers):
//
//   offset  bytes        field
//   0       4            id       the operation, property or event number the peers agreed on
//   4       4            size     of the whole packet, this header included
//   8       2            kind     XP_KIND_*
//   10      2            argc     number of arguments
//   12      4            reserved 0
//   16      16 x argc    the arguments (XPArgument)
//   ..      12           reserved 0
//   28+16 x argc ...     for every VT_BSTR argument, in order: its UTF-16 text and a 2-byte NUL
//
// A packet without arguments is 32 bytes (its first argument slot reads VT_EMPTY). In memory, the
// value of a VT_BSTR argument points at its text inside the same packet: a plain NUL-terminated
// UTF-16 string, not a system string (copy it with SysAllocString to get one), so a text cannot
// hold a NUL character: packets are not built from one. Packets that arrive are checked against
// the bytes received before anyone sees them: a packet whose size, argument count, argument types
// or texts do not fit what arrived (the texts must end exactly at its end) is refused with
// XP_E_BADPACKET.
//
// Memory: every packet the library makes is virtual memory (vl::win::VirtualAlloc); a packet that
// the library hands to a caller is the caller's to release with
// vl::win::VirtualFree(packet, 0, vl::win::MEM_RELEASE), and a packet that a caller hands to the
// library to free (a server reply) must come from XPCreateDataPacket.
//
// Results are HRESULTs, except XPCreateClientConnection's plain 1722 when no server serves the
// pipe. The exports and the library's threads report their failures to the debugger output
// (XPLogEntryPointError; vl::win::OutputDebugString).
#pragma once

#include <cstddef>

#include "platform/com/variant.h"

#define XPBRIDGE_API __attribute__((visibility("default")))

// One argument of a packet: the 16-byte record of an OLE Automation value, its type code in the
// first 2 bytes and its value in the last 8. Only values that lie inside those bytes mean anything
// to another process; packets that arrive may hold VT_EMPTY, VT_NULL, the integer kinds, VT_R4,
// VT_R8, VT_CY, VT_DATE, VT_ERROR, VT_BOOL and VT_BSTR (whose value the library points at the
// text).
struct XPArgument {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        SHORT iVal;
        USHORT uiVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        FLOAT fltVal;
        DOUBLE dblVal;
        DATE date;
        BSTR bstrVal;
    };
};
static_assert(sizeof(XPArgument) == 16);

// The packet header; the arguments follow it (XPArguments below).
struct _dataPacket {
    ULONG id;
    ULONG size;
    USHORT kind;
    USHORT argc;
    ULONG reserved;
};
static_assert(sizeof(_dataPacket) == 16);

inline XPArgument* XPArguments(_dataPacket* packet) {
    return reinterpret_cast<XPArgument*>(reinterpret_cast<std::byte*>(packet) +
                                         sizeof(_dataPacket));
}
inline const XPArgument* XPArguments(const _dataPacket* packet) {
    return reinterpret_cast<const XPArgument*>(reinterpret_cast<const std::byte*>(packet) +
                                               sizeof(_dataPacket));
}

// Packet kinds.
constexpr USHORT XP_KIND_METHOD = 1;
constexpr USHORT XP_KIND_PROPERTY_GET = 3;
constexpr USHORT XP_KIND_REPLY = 4;
constexpr USHORT XP_KIND_PROPERTY_PUT = 5;
// The library's own messages; their ids (XP_MSG_*) mean different things where they occur.
// Peers must not use this kind for their own packets: the library refuses to send id 2.
constexpr USHORT XP_KIND_INTERNAL = 6;
constexpr ULONG XP_MSG_CONNECTED = 1;   // server callback: a client connected
constexpr ULONG XP_MSG_CLOSING = 1;     // event pipe: the connection manager is closing
constexpr ULONG XP_MSG_GONE = 2;        // server callback: a client's request pipe broke
constexpr ULONG XP_MSG_CHUNKS = 2;      // any pipe: the next packet follows in 4096-byte pieces
constexpr ULONG XP_MSG_EVENT_PIPE = 3;  // request pipe: the name of the client's event pipe

// A packet that does not fit the bytes it arrived in (HRESULT_FROM_WIN32(ERROR_INVALID_DATA)).
constexpr HRESULT XP_E_BADPACKET = HRESULT(0x8007000Du);
// XPCreateClientConnection's plain result when no server serves the pipe (RPC_S_SERVER_UNAVAILABLE,
// a positive number: not an HRESULT, and SUCCEEDED() is true for it).
constexpr LONG XP_SERVER_UNAVAILABLE = 1722;
// The largest packet that the library makes or takes (the texts of a large page fit easily).
constexpr std::size_t XP_MAX_PACKET_SIZE = 64u << 20;
// The most clients that one connection manager serves at once (each has a thread and a handful of
// descriptors in the server process while it is connected).
constexpr int XP_MOST_CLIENTS = 64;

// The server's callback: every request of a client (kind other than 6), on that client's thread;
// and the notices XP_MSG_CONNECTED and XP_MSG_GONE (kind 6, no arguments), on that client's
// thread too, so that a slow one holds up no other client. For a request it may
// set *reply to a packet from XPCreateDataPacket, which the library sends and releases; the
// request is the library's. It is never called with a lock of the library held, so it may fire
// events and make requests of its own.
using XPServerCallback = LONG (*)(ULONG clientId, void* user, _dataPacket* request,
                                  _dataPacket** reply);
// The client's callback: every event, on the connection's event thread, one at a time. The packet
// is the library's and is released when the callback returns.
using XPClientCallback = void (*)(void* user, _dataPacket* event);

// ---- Packets ----------------------------------------------------------------------------------

// A new packet from `argc` VARIANTs at `args` (ignored when argc is 0); the texts of VT_BSTR
// arguments (system strings; a null one travels as an empty text) are copied into it. Null when
// memory cannot be had, the packet would pass XP_MAX_PACKET_SIZE, args is null or a text would not
// arrive as it is: one holding a NUL character (a receiver would end it there) or of an odd
// number of bytes (its NUL would not lie where a receiver looks for it).
XPBRIDGE_API _dataPacket* XPCreateDataPacket(USHORT argc, ULONG id, USHORT kind, VARIANT* args);
// A new packet from `length` received bytes, checked and with its texts pointed into it.
// E_INVALIDARG for a length of 0 or a null pointer; XP_E_BADPACKET when the bytes are not a
// packet; E_OUTOFMEMORY. *packet is null on every failure.
XPBRIDGE_API LONG XPCreateDataPacket(ULONG length, unsigned char* bytes, _dataPacket** packet);
// A new system string from a NUL-terminated ANSI (Windows-1252) text; null for a null text or
// when memory cannot be had. The caller frees it with SysFreeString.
XPBRIDGE_API BSTR XPAllocBString(const char* text);
// Writes an error report to the debugger output when hr is negative (docs/connection-library.md).
XPBRIDGE_API void XPLogEntryPointError(LONG hr, const OLECHAR* function);

// ---- The server ------------------------------------------------------------------------------
//
// Pipe names are full paths: "\\.\pipe\" and a name (platform/win/pipe.h). Only processes of the
// user are served. Every client gets the next id (the first 1), its own event pipe and a named
// event, both called "VLXP_CLIENT_PIPE_<id>_<pid>_<n>", which it learns by asking (kind 6, id 3).
// The callback gets XP_MSG_CONNECTED before the client's first request and XP_MSG_GONE after its
// last one (not while the manager closes). A client whose set-up fails, or whose XP_MSG_CONNECTED
// the callback answers with a failure, is turned away alone (its connection ends); the next one
// is accepted. At most XP_MOST_CLIENTS clients are served at once: further connections wait to
// be accepted until one leaves (a client that is not answered within 5000 ms gives up). An accept
// that fails (the process is out of descriptors, say) is tried again after a pause, or as soon as
// a client leaves; the pipe stays served meanwhile.

// Serves `pipeName` (*manager is the handle). E_INVALIDARG for a null pointer; E_UNEXPECTED when
// the pipe cannot be served (another server has the name, for example).
XPBRIDGE_API LONG XPCreateConnectionManager(const OLECHAR* pipeName, XPServerCallback callback,
                                            void* user, void** manager);
// Sends the event to every client, skipping clients still busy with the previous event after
// 3000 ms and clients that fail. S_OK; E_INVALIDARG for a null pointer, a kind 6, id 2 packet or
// one that a client would refuse (its texts do not end where it ends, for one).
// The packet stays the caller's.
XPBRIDGE_API LONG XPFireServerEvent(void* manager, _dataPacket* event);
// Sends the event to one client: S_OK when written; S_FALSE when the client was still busy with
// the previous event after 3000 ms (nothing written); E_UNEXPECTED when waiting or writing failed;
// E_INVALIDARG for a null pointer, a packet that XPFireServerEvent refuses or an id that no
// client has.
XPBRIDGE_API LONG XPFireClientEvent(ULONG clientId, void* manager, _dataPacket* event);
// Tells every client that the manager closes (kind 6, id 1 on its event pipe), drops them and
// waits until every callback in progress has returned; the handle is gone. A callback may close
// its own manager: only its own thread is then not waited for.
XPBRIDGE_API LONG XPCloseConnectionManager(void* manager);

// ---- The client ------------------------------------------------------------------------------

// Connects to the server of `pipeName` (*connection is the handle, untouched on failure):
// XP_SERVER_UNAVAILABLE (1722) when no server of the user serves it or none answers within 5000
// ms, else an HRESULT (E_UNEXPECTED when the server turned this client away).
XPBRIDGE_API LONG XPCreateClientConnection(const OLECHAR* pipeName, XPClientCallback callback,
                                           void* user, void** connection);
// Sends a request (it stays the caller's) and waits for the answer: S_OK and *reply (the
// caller's to release) when it is a packet, else the result code the server answered and a null
// *reply. S_FALSE when an unread answer still waited after 3000 ms (nothing sent); E_UNEXPECTED
// when the pipe failed; XP_E_BADPACKET; E_INVALIDARG, and nothing sent, for a null pointer, a
// kind 6, id 2 packet or one that the server would refuse (its texts do not end where it ends,
// for one): the connection goes on.
XPBRIDGE_API LONG XPSendData(void* connection, _dataPacket* request, _dataPacket** reply);
// The general request: `argc` VARIANTs; when the answer is a packet, its first argument goes
// into `result` (expected empty), a text as a new system string. E_INVALIDARG, and nothing sent,
// for a text that XPCreateDataPacket refuses; E_OUTOFMEMORY when the request cannot be built.
XPBRIDGE_API LONG XPInvokeOperation(void* connection, USHORT argc, ULONG id, USHORT kind,
                                    VARIANT* args, VARIANT* result);
// Method calls (kind 1) without arguments: the result code; the low 16 or 32 bits of the
// answer's first argument (0 for a bare result code); its text as a new system string (empty
// when it holds none). Out values are set unless the result is a failure.
XPBRIDGE_API LONG XPInvokeOperation(void* connection, ULONG id);
XPBRIDGE_API LONG XPInvokeOperation(void* connection, ULONG id, SHORT* value);
XPBRIDGE_API LONG XPInvokeOperation(void* connection, ULONG id, LONG* value);
XPBRIDGE_API LONG XPInvokeOperation(void* connection, ULONG id, BSTR* value);
// Property gets (kind 3), answered as the method calls above.
XPBRIDGE_API LONG XPGetProperty(void* connection, ULONG id, SHORT* value);
XPBRIDGE_API LONG XPGetProperty(void* connection, ULONG id, LONG* value);
XPBRIDGE_API LONG XPGetProperty(void* connection, ULONG id, BSTR* value);
// Property puts (kind 5) of one argument: VT_BOOL holding the short unchanged, VT_I4, or VT_BSTR
// (a system string; it stays the caller's; E_INVALIDARG when it holds a NUL character or is of
// an odd number of bytes).
XPBRIDGE_API LONG XPSetProperty(void* connection, ULONG id, SHORT value);
XPBRIDGE_API LONG XPSetProperty(void* connection, ULONG id, LONG value);
XPBRIDGE_API LONG XPSetProperty(void* connection, ULONG id, BSTR value);
// Disconnects and waits until a callback in progress has returned; the handle is gone. A
// callback may close its own connection.
XPBRIDGE_API LONG XPCloseClientConnection(void* connection);
