// xp_peer: plays the other process of the connection library's tests, talking in lines (commands
// on standard input, reports on standard output; every report is one line).
//
//   xp_peer [--open-files N] [--debug-lines] server PIPE
//                                           a connection manager on PIPE; prints "ready". With
//                                           --open-files the process may open N files at most;
//                                           with --debug-lines the library's error reports come
//                                           as lines on standard output
//   xp_peer [--as-user UID] [--on-go] client PIPE
//                                           connects to PIPE (with --on-go once it reads "go");
//                                           prints "connect <result>"
//   xp_peer rawserver PIPE                  answers every request twice (platform pipes only);
//                                           request 11 once, with a text of 5000 characters in
//                                           pieces of which it sends the first ("half sent") and
//                                           the rest when it reads "rest"
//   xp_peer muteserver PIPE                 accepts connections and answers nothing ("asked"
//                                           for each question it reads)
//   xp_peer hold NAME                       holds the named event NAME ("holding")
//   xp_peer [--as-user UID] rawclient FILE  connects to the socket FILE by hand and asks for an
//                                           event pipe's name: "answered" or "refused"
//   xp_peer flood FILE N                    connects to the socket FILE by hand N times, closing
//                                           each connection at once; every 8th first asks for its
//                                           event pipe's name (and does not read the answer).
//                                           Stops at the first connection that is not made within
//                                           10 s. Then asks once more and waits (10 s at most) for
//                                           the answer, which comes once the server has taken
//                                           every connection before it: "flooded <connections
//                                           made>", followed by " unanswered" when none came
//   xp_peer holdclients FILE N              makes N connections to the socket FILE by hand, each
//                                           asking for its event pipe's name and reading the
//                                           answer, then one more whose answer it does not read
//                                           yet: "holding <answered>"; "drop" closes the first
//                                           ("dropped"), "read" reads the last one's answer
//                                           ("answered" or "refused")
//   xp_peer oddclient FILE                  connects to the socket FILE by hand and sends a
//                                           method call 9 whose text is 3 bytes (its NUL at an
//                                           odd offset), then a method call 2 without arguments:
//                                           "answer <result>" for each (4-byte answers)
//
// Results are printed in decimal. A packet prints as "<kind> <id> <argc>" and each argument as
// " <vt>:<value>" (texts in UTF-8, numbers in decimal at their own width).
//
// The server answers requests by id: 1 E_FAIL; 2 S_OK without a reply; 3 a reply holding VT_I4
// 305419896; 4 a reply holding the text "réponse"; 5 the request itself as a reply (kind 4);
// 6 a reply of 5000 characters (sent in pieces); 7 an event (id 70) to the asking client from
// inside the callback ("fired-in-callback <result>"), then S_OK; 8 a reply of two texts whose
// bytes are those of "a\0b" and "cd" (cut at each NUL they would read "a" and "b"); any other id
// S_OK. It prints
// "connected <client>", "gone <client>" and "request <client> <packet>". Commands: "fire <id>"
// (to all, with the text "event <id>"), "fireclient <client> <id>", "close", "starve" (the
// process can open no more files, so the next connection cannot be accepted), "feed" (it can
// again, as before "starve"), "quit".
//
// The client prints "event <packet>" for every event. Commands: "ask <kind> <id>" (a request
// without arguments: "answer <result> <vt> <value>"), "hold" (event callbacks wait until
// "release"; answers "holding"), "release", "stress <n> <id>" (n calls: "stressed <n that answered
// S_OK>"), "close", "quit".
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ipc/XpBridge/XpBridge.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/win/named_event.h"
#include "platform/win/pipe.h"
#include "platform/win/virtual_memory.h"

namespace {

using vl::text::ToUtf8;

std::mutex gPrintMutex;

void Print(const std::string& line) {
    std::lock_guard lock(gPrintMutex);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string ValueOf(const XPArgument& a) {
    switch (a.vt) {
        case VT_BSTR:
            return ToUtf8(a.bstrVal);
        case VT_I2:
        case VT_BOOL:
            return std::to_string(a.iVal);
        case VT_I4:
        case VT_INT:
        case VT_ERROR:
            return std::to_string(a.lVal);
        default:
            return std::to_string(a.llVal);
    }
}

std::string Describe(const _dataPacket* packet) {
    std::string text = std::to_string(packet->kind) + " " + std::to_string(packet->id) + " " +
                       std::to_string(packet->argc);
    for (USHORT i = 0; i < packet->argc; ++i) {
        const XPArgument& a = XPArguments(packet)[i];
        text += " " + std::to_string(a.vt) + ":" + ValueOf(a);
    }
    return text;
}

void Release(_dataPacket* packet) {
    if (packet) vl::win::VirtualFree(packet, 0, vl::win::MEM_RELEASE);
}

_dataPacket* TextPacket(ULONG id, USHORT kind, const std::u16string& text) {
    vl::com::Variant value(text);
    return XPCreateDataPacket(1, id, kind, &value);
}

// ---- server ----

void* gManager = nullptr;

LONG ServerCallback(ULONG client, void*, _dataPacket* request, _dataPacket** reply) {
    if (request->kind == XP_KIND_INTERNAL) {
        Print((request->id == XP_MSG_CONNECTED ? "connected " : "gone ") + std::to_string(client));
        return S_OK;
    }
    Print("request " + std::to_string(client) + " " + Describe(request));
    switch (request->id) {
        case 1:
            return E_FAIL;
        case 3: {
            vl::com::Variant value = vl::com::Variant::I4(0x12345678);
            *reply = XPCreateDataPacket(1, request->id, XP_KIND_REPLY, &value);
            return S_OK;
        }
        case 4:
            *reply = TextPacket(request->id, XP_KIND_REPLY, u"r\u00e9ponse");
            return S_OK;
        case 5:
            XPCreateDataPacket(request->size, reinterpret_cast<unsigned char*>(request), reply);
            (*reply)->kind = XP_KIND_REPLY;
            return S_OK;
        case 6:
            *reply = TextPacket(request->id, XP_KIND_REPLY, std::u16string(5000, u'L'));
            return S_OK;
        case 7: {
            _dataPacket* event = TextPacket(70, XP_KIND_METHOD, u"from the callback");
            Print("fired-in-callback " +
                  std::to_string(XPFireClientEvent(client, gManager, event)));
            Release(event);
            return S_OK;
        }
        case 8: {
            vl::com::Variant texts[] = {vl::com::Variant(u"a_b"), vl::com::Variant(u"cd")};
            *reply = XPCreateDataPacket(2, request->id, XP_KIND_REPLY, texts);
            XPArguments(*reply)[0].bstrVal[1] = 0;  // the library sends what it is given
            return S_OK;
        }
        default:
            return S_OK;
    }
}

int Server(const std::u16string& pipe) {
    const LONG created =
        XPCreateConnectionManager(pipe.c_str(), ServerCallback, nullptr, &gManager);
    if (created != S_OK) {
        Print("failed " + std::to_string(created));
        return 1;
    }
    Print("ready");
    rlimit fed{};  // the limit before "starve"
    ::getrlimit(RLIMIT_NOFILE, &fed);
    std::string command;
    while (std::cin >> command && command != "quit") {
        if (command == "fire") {
            ULONG id = 0;
            std::cin >> id;
            _dataPacket* event =
                TextPacket(id, XP_KIND_METHOD, u"event " + vl::text::U16(std::to_string(id)));
            Print("fired " + std::to_string(XPFireServerEvent(gManager, event)));
            Release(event);
        } else if (command == "fireclient") {
            ULONG client = 0, id = 0;
            std::cin >> client >> id;
            _dataPacket* event = XPCreateDataPacket(0, id, XP_KIND_METHOD, nullptr);
            Print("firedclient " + std::to_string(XPFireClientEvent(client, gManager, event)));
            Release(event);
        } else if (command == "close") {
            Print("closed " + std::to_string(XPCloseConnectionManager(gManager)));
            gManager = nullptr;
        } else if (command == "starve") {
            // The lowest free descriptor becomes the limit: no file can be opened any more.
            const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            ::close(lowest);
            ::getrlimit(RLIMIT_NOFILE, &fed);
            rlimit files = fed;
            files.rlim_cur = rlim_t(lowest);
            Print(::setrlimit(RLIMIT_NOFILE, &files) == 0 ? "starved" : "cannot starve");
        } else if (command == "feed") {
            Print(::setrlimit(RLIMIT_NOFILE, &fed) == 0 ? "fed" : "cannot feed");
        }
    }
    if (gManager) XPCloseConnectionManager(gManager);
    return 0;
}

// ---- client ----

std::mutex gHoldMutex;
std::condition_variable gHoldChanged;
bool gHolding = false;

void ClientCallback(void*, _dataPacket* event) {
    Print("event " + Describe(event));
    std::unique_lock lock(gHoldMutex);
    gHoldChanged.wait(lock, [] { return !gHolding; });
}

int Client(const std::u16string& pipe, bool onGo) {
    std::string command;
    while (onGo && std::cin >> command && command != "go") {
    }
    void* connection = nullptr;
    const LONG connected =
        XPCreateClientConnection(pipe.c_str(), ClientCallback, nullptr, &connection);
    Print("connect " + std::to_string(connected));
    while (std::cin >> command && command != "quit") {
        if (command == "ask") {
            USHORT kind = 0;
            ULONG id = 0;
            std::cin >> kind >> id;
            vl::com::Variant result;
            const LONG hr = XPInvokeOperation(connection, 0, id, kind, nullptr, &result);
            Print("answer " + std::to_string(hr) + " " + std::to_string(result.vt) + " " +
                  (result.vt == VT_BSTR ? ToUtf8(vl::com::View(result.bstrVal))
                                        : std::to_string(result.llVal)));
        } else if (command == "hold" || command == "release") {
            {
                std::lock_guard lock(gHoldMutex);
                gHolding = command == "hold";
                gHoldChanged.notify_all();
            }
            if (gHolding) Print("holding");
        } else if (command == "stress") {
            int count = 0;
            ULONG id = 0;
            std::cin >> count >> id;
            int answered = 0;
            for (int i = 0; i < count; ++i)
                answered += XPInvokeOperation(connection, id) == S_OK ? 1 : 0;
            Print("stressed " + std::to_string(answered));
        } else if (command == "close") {
            Print("closed " + std::to_string(XPCloseClientConnection(connection)));
            connection = nullptr;
        }
    }
    {
        std::lock_guard lock(gHoldMutex);
        gHolding = false;
        gHoldChanged.notify_all();
    }
    if (connection) XPCloseClientConnection(connection);
    return 0;
}

// ---- by hand ----

std::vector<std::byte> Bytes(const _dataPacket* packet) {
    const auto* p = reinterpret_cast<const std::byte*>(packet);
    return {p, p + packet->size};
}

// A reply of 5000 characters in pieces of 4096 bytes after its chunk header: the header and the
// first piece at once, the rest once standard input says "rest".
void SendInPiecesOnCue(const vl::win::PipeConnection& connection) {
    _dataPacket* reply = TextPacket(11, XP_KIND_REPLY, std::u16string(5000, u'L'));
    const std::vector<std::byte> bytes = Bytes(reply);
    Release(reply);
    vl::com::Variant count = vl::com::Variant::UI4(ULONG((bytes.size() + 4095) / 4096));
    _dataPacket* header = XPCreateDataPacket(1, XP_MSG_CHUNKS, XP_KIND_INTERNAL, &count);
    connection.Write(Bytes(header));
    Release(header);
    const std::span<const std::byte> all(bytes);
    connection.Write(all.first(4096));
    Print("half sent");
    std::string cue;
    while (std::cin >> cue && cue != "rest") {
    }
    for (std::size_t offset = 4096; offset < all.size(); offset += 4096)
        connection.Write(all.subspan(offset, std::min<std::size_t>(4096, all.size() - offset)));
}

// Answers the name question with "VLXP_RAW" and every other request with two 4-byte S_OK codes,
// so that the client finds an answer it did not ask for.
int RawServer(const std::u16string& pipe) {
    auto listener = vl::win::PipeListener::Create(pipe);
    auto events = vl::win::PipeListener::Create(u"\\\\.\\pipe\\VLXP_RAW");
    auto named = vl::win::NamedEvent::Create(u"VLXP_RAW", vl::win::EventReset::Manual,
                                             vl::win::InitialState::NotSet);
    if (!listener || !events || !named) return 1;
    Print("ready");
    auto connection = listener->Accept(std::nullopt);
    if (!connection) return 1;
    std::byte buffer[4096];
    while (const auto got = connection->Read(buffer)) {
        _dataPacket header{};
        std::memcpy(&header, buffer, std::min(*got, sizeof header));
        if (header.kind == XP_KIND_INTERNAL && header.id == XP_MSG_EVENT_PIPE) {
            _dataPacket* name = TextPacket(XP_MSG_EVENT_PIPE, XP_KIND_REPLY, u"VLXP_RAW");
            connection->Write(Bytes(name));
            Release(name);
            continue;
        }
        if (header.id == 11) {
            SendInPiecesOnCue(*connection);
            continue;
        }
        const HRESULT ok = S_OK;
        const auto* code = reinterpret_cast<const std::byte*>(&ok);
        connection->Write({code, sizeof ok});
        connection->Write({code, sizeof ok});
        Print("answered twice");
    }
    return 0;
}

// Serves PIPE and reads what clients send, answering nothing.
int MuteServer(const std::u16string& pipe) {
    auto listener = vl::win::PipeListener::Create(pipe);
    if (!listener) return 1;
    Print("ready");
    std::vector<vl::win::PipeConnection> connections;
    while (auto connection = listener->Accept(std::nullopt)) {
        std::byte buffer[4096];
        if (connection->Read(buffer)) Print("asked");
        connections.push_back(std::move(*connection));
    }
    return 0;
}

// Holds a named event of the user, as any process of the user may.
int Hold(const std::u16string& name) {
    auto event = vl::win::NamedEvent::Create(name, vl::win::EventReset::Manual,
                                             vl::win::InitialState::NotSet);
    if (!event) return 1;
    Print("holding");
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
    }
    return 0;
}

// A connection to the socket FILE made by hand, or -1 ("refused connect <errno>").
int ConnectByHand(const std::string& socketFile) {
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketFile.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Print("refused connect " + std::to_string(errno));
        ::close(fd);
        return -1;
    }
    return fd;
}

// The name question, as one message.
std::vector<std::byte> NameQuestion() {
    _dataPacket* question = XPCreateDataPacket(0, XP_MSG_EVENT_PIPE, XP_KIND_INTERNAL, nullptr);
    std::vector<std::byte> bytes = Bytes(question);
    Release(question);
    return bytes;
}

int Flood(const std::string& socketFile, int count) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketFile.c_str(), sizeof address.sun_path - 1);
    const std::vector<std::byte> question = NameQuestion();
    const timeval patience{10, 0};  // a server that accepts nothing for this long is stuck
    int made = 0;
    for (; made < count; ++made) {
        const vl::win::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
        if (made % 8 == 7) ::send(fd.get(), question.data(), question.size(), MSG_NOSIGNAL);
    }
    // A last question, answered once the server has taken every connection before it.
    const vl::win::UniqueFd last(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    ::setsockopt(last.get(), SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    ::setsockopt(last.get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    std::byte answer[4096];
    const bool caughtUp =
        made == count &&
        ::connect(last.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(last.get(), question.data(), question.size(), MSG_NOSIGNAL) > 0 &&
        ::recv(last.get(), answer, sizeof answer, 0) > 0;
    Print("flooded " + std::to_string(made) + (caughtUp ? "" : " unanswered"));
    return 0;
}

// N clients that hold their connections (each asked its question and was answered), and one more
// whose question waits: "holding <answered>". "drop" closes the first ("dropped"); "read" reads the
// last one's answer ("answered", or "refused" when its connection ended or nothing came in 30 s).
int HoldClients(const std::string& socketFile, int count) {
    const std::vector<std::byte> question = NameQuestion();
    std::vector<vl::win::UniqueFd> held;
    int answered = 0;
    for (int i = 0; i <= count; ++i) {
        const int fd = ConnectByHand(socketFile);
        if (fd < 0) return 0;
        held.emplace_back(fd);
        const timeval patience{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        std::byte answer[4096];
        if (::send(fd, question.data(), question.size(), MSG_NOSIGNAL) > 0 &&
            i<count&& ::recv(fd, answer, sizeof answer, 0)> 0)
            ++answered;
    }
    Print("holding " + std::to_string(answered));
    std::string command;
    while (std::cin >> command && command != "quit") {
        if (command == "drop" && held.size() > 1) {
            held.erase(held.begin());
            Print("dropped");
        } else if (command == "read") {
            std::byte answer[4096];
            Print(::recv(held.back().get(), answer, sizeof answer, 0) > 0 ? "answered" : "refused");
        }
    }
    return 0;
}

int RawClient(const std::string& socketFile) {
    const int fd = ConnectByHand(socketFile);
    if (fd < 0) return 0;
    _dataPacket* question = XPCreateDataPacket(0, XP_MSG_EVENT_PIPE, XP_KIND_INTERNAL, nullptr);
    const ssize_t sent = ::send(fd, question, question->size, MSG_NOSIGNAL);
    Release(question);
    std::byte answer[4096];
    const ssize_t got = sent > 0 ? ::recv(fd, answer, sizeof answer, 0) : -1;
    Print(got > 0 ? "answered" : "refused");
    return 0;
}

// Sends `bytes` as one message and prints the 4-byte answer.
void AskByHand(int fd, const std::vector<std::byte>& bytes) {
    HRESULT code = 0;
    const bool answered = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0 &&
                          ::recv(fd, &code, sizeof code, 0) == ssize_t(sizeof code);
    Print(answered ? "answer " + std::to_string(code) : "no answer");
}

int OddClient(const std::string& socketFile) {
    const int fd = ConnectByHand(socketFile);
    if (fd < 0) return 0;
    // The packet of one text of 3 bytes, as it would be built from them: 28 + 16, "abc", 2 NULs.
    vl::com::Variant text(u"ab");
    _dataPacket* even = XPCreateDataPacket(1, 9, XP_KIND_METHOD, &text);
    std::vector<std::byte> odd = Bytes(even);
    Release(even);
    const std::size_t textAt = odd.size() - 6;
    const char abc[] = {'a', 'b', 'c', 0, 0};
    odd.resize(textAt + sizeof abc);
    std::memcpy(odd.data() + textAt, abc, sizeof abc);
    const ULONG size = ULONG(odd.size());
    std::memcpy(odd.data() + offsetof(_dataPacket, size), &size, sizeof size);
    AskByHand(fd, odd);
    _dataPacket* next = XPCreateDataPacket(0, 2, XP_KIND_METHOD, nullptr);
    AskByHand(fd, Bytes(next));
    Release(next);
    ::close(fd);
    return 0;
}

// Becomes another user (and group), for good.
bool BecomeUser(uid_t uid) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(uid, uid, uid) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
}

}  // namespace

// The library's error reports as lines of standard output, among the other reports.
void ReportErrorsAsLines() {
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    ::setenv("VOCALINE_DEBUG_OUTPUT", "-", 1);
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--as-user") {
        if (!BecomeUser(uid_t(std::atoi(args[1].c_str())))) {
            Print("cannot become user " + args[1]);
            return 2;
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.size() >= 2 && args[0] == "--open-files") {
        const rlimit files{rlim_t(std::atol(args[1].c_str())), rlim_t(std::atol(args[1].c_str()))};
        if (::setrlimit(RLIMIT_NOFILE, &files) != 0) {
            Print("cannot limit files to " + args[1]);
            return 2;
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    if (!args.empty() && args[0] == "--debug-lines") {
        ReportErrorsAsLines();
        args.erase(args.begin());
    }
    const bool onGo = !args.empty() && args[0] == "--on-go";
    if (onGo) args.erase(args.begin());
    if (args.size() == 3 && args[0] == "flood") return Flood(args[1], std::atoi(args[2].c_str()));
    if (args.size() == 3 && args[0] == "holdclients")
        return HoldClients(args[1], std::atoi(args[2].c_str()));
    if (args.size() != 2) {
        std::fprintf(stderr,
                     "usage: xp_peer [--as-user UID] [--open-files N] [--debug-lines] [--on-go] "
                     "server|client|rawserver|muteserver|hold|rawclient|oddclient NAME\n"
                     "       xp_peer flood|holdclients FILE N\n");
        return 2;
    }
    const std::u16string pipe = vl::text::FromUtf8(args[1]);
    if (args[0] == "server") return Server(pipe);
    if (args[0] == "client") return Client(pipe, onGo);
    if (args[0] == "rawserver") return RawServer(pipe);
    if (args[0] == "muteserver") return MuteServer(pipe);
    if (args[0] == "hold") return Hold(pipe);
    if (args[0] == "rawclient") return RawClient(args[1]);
    if (args[0] == "oddclient") return OddClient(args[1]);
    return 2;
}
