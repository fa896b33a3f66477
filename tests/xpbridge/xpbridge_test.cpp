// The connection library across real processes: this test process plays the server and xp_peer
// processes the clients, or the other way round.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ipc/XpBridge/XpBridge.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/testing/program_process.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/pipe.h"
#include "platform/win/virtual_memory.h"

namespace {

using namespace std::chrono_literals;
using vl::testing::ProgramProcess;

constexpr std::u16string_view kPipe = u"\\\\.\\pipe\\VLXpTest";
const std::string kPipeArgument = "\\\\.\\pipe\\VLXpTest";

constexpr LONG kEFail = E_FAIL;
constexpr LONG kInvalidArg = E_INVALIDARG;
constexpr LONG kUnexpected = E_UNEXPECTED;

struct PacketRelease {
    void operator()(_dataPacket* p) const { vl::win::VirtualFree(p, 0, vl::win::MEM_RELEASE); }
};
using Packet = std::unique_ptr<_dataPacket, PacketRelease>;

Packet EmptyPacket(ULONG id, USHORT kind = XP_KIND_METHOD) {
    return Packet(XPCreateDataPacket(0, id, kind, nullptr));
}

// A packet of one text whose size says one byte less than it holds: its NUL no longer lies
// inside it, as with a text of an odd number of bytes.
Packet PacketWithATextCutShort() {
    vl::com::Variant text(u"ab");
    Packet packet(XPCreateDataPacket(1, 10, XP_KIND_METHOD, &text));
    packet->size -= 1;
    return packet;
}

// Lines that several threads add to and one test waits on.
class LineLog {
public:
    void Add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        changed_.notify_all();
    }
    bool WaitFor(const std::string& line, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return CountLocked(line) > 0; });
    }
    int Count(const std::string& line) const {
        std::lock_guard lock(mutex_);
        return CountLocked(line);
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    int CountLocked(const std::string& line) const {
        return int(std::count(lines_.begin(), lines_.end(), line));
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
};

std::string Describe(const _dataPacket* packet) {
    return std::to_string(packet->kind) + " " + std::to_string(packet->id) + " " +
           std::to_string(packet->argc);
}

ProgramProcess Peer(std::vector<std::string> arguments) {
    return ProgramProcess(XP_PEER_PROGRAM, arguments);
}

// The socket file of a pipe, for peers that connect by hand.
std::string SocketOf(std::u16string_view pipe) {
    const auto file = vl::win::PipeFileOf(pipe).value();
    return file.folder + "/" + file.name;
}

// What a process holds of the machine at a moment.
struct Holdings {
    std::size_t threads = 0;
    std::size_t descriptors = 0;
};

std::size_t EntriesOf(const std::filesystem::path& folder) {
    std::error_code error;
    std::size_t entries = 0;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        ++entries;
    return entries;
}

Holdings HoldingsOf(pid_t pid) {
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    return {EntriesOf(proc / "task"), EntriesOf(proc / "fd")};
}

// ---- This process as the server ---------------------------------------------------------------

// A connection manager on kPipe whose callback writes "connected <client>", "gone <client>" and
// "request <client> <kind> <id> <argc>" to its log. Requests with id 1 fail with E_FAIL; others
// are answered by `onRequest` when set, else with S_OK. Clients listed in `refused` are turned
// away when they connect ("refused <client>"); `onConnected`, when set, runs in the callback of
// every other client's "connected" notice, after its line was written, and gives its result.
class Server {
public:
    explicit Server(std::u16string_view pipe = kPipe) {
        result_ =
            XPCreateConnectionManager(std::u16string(pipe).c_str(), &Callback, this, &manager_);
    }
    ~Server() {
        if (manager_) XPCloseConnectionManager(manager_);
    }
    LONG result() const { return result_; }
    void* handle() const { return manager_; }
    LONG Close() { return XPCloseConnectionManager(std::exchange(manager_, nullptr)); }

    LineLog log;
    std::function<LONG(ULONG client, _dataPacket* request, _dataPacket** reply)> onRequest;
    std::function<LONG(ULONG client)> onConnected;
    std::set<ULONG> refused;

private:
    static LONG Callback(ULONG client, void* user, _dataPacket* request, _dataPacket** reply) {
        auto* self = static_cast<Server*>(user);
        const std::string id = std::to_string(client);
        if (request->kind == XP_KIND_INTERNAL) {
            if (request->id == XP_MSG_CONNECTED && self->refused.count(client)) {
                self->log.Add("refused " + id);
                return E_FAIL;
            }
            self->log.Add((request->id == XP_MSG_CONNECTED ? "connected " : "gone ") + id);
            if (request->id == XP_MSG_CONNECTED && self->onConnected)
                return self->onConnected(client);
            return S_OK;
        }
        self->log.Add("request " + id + " " + Describe(request));
        if (request->id == 1) return E_FAIL;
        return self->onRequest ? self->onRequest(client, request, reply) : S_OK;
    }

    void* manager_ = nullptr;
    LONG result_ = E_FAIL;
};

// A client process that has connected to kPipe.
ProgramProcess ConnectedClient(const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> arguments = prefix;
    arguments.insert(arguments.end(), {"client", kPipeArgument});
    ProgramProcess client = Peer(arguments);
    EXPECT_TRUE(client.WaitForLine("connect 0"));
    return client;
}

std::string Ask(ProgramProcess& client, int kind, int id) {
    const auto before = client.lines().size();
    client.Send("ask " + std::to_string(kind) + " " + std::to_string(id));
    client.ReadUntil([&](const auto& lines) {
        return std::any_of(lines.begin() + long(before), lines.end(),
                           [](const std::string& l) { return l.rfind("answer ", 0) == 0; });
    });
    for (auto i = client.lines().size(); i-- > before;)
        if (client.lines()[i].rfind("answer ", 0) == 0) return client.lines()[i];
    return "<no answer>";
}

TEST(XpServer, ClientsGetIdsInOrderAndEventNamesOfTheirServerAlone) {
    Server server;
    ASSERT_EQ(server.result(), S_OK);
    const std::string tag = "_" + std::to_string(::getpid()) + "_";
    {
        ProgramProcess first = ConnectedClient();
        ASSERT_TRUE(server.log.WaitFor("connected 1"));
        const std::string answer = Ask(first, XP_KIND_INTERNAL, XP_MSG_EVENT_PIPE);
        EXPECT_EQ(answer.rfind("answer 0 8 VLXP_CLIENT_PIPE_1" + tag, 0), 0u) << answer;
    }
    ASSERT_TRUE(server.log.WaitFor("gone 1"));
    ProgramProcess second = ConnectedClient();
    ASSERT_TRUE(server.log.WaitFor("connected 2"));
    const std::string secondName = Ask(second, XP_KIND_INTERNAL, XP_MSG_EVENT_PIPE);
    EXPECT_EQ(secondName.rfind("answer 0 8 VLXP_CLIENT_PIPE_2" + tag, 0), 0u) << secondName;
    EXPECT_EQ(server.log.Count("request 2 6 3 0"), 0);  // the library answered it

    // Another server of the user has a first client too; its names are its own.
    Server other(u"\\\\.\\pipe\\VLXpOther");
    ASSERT_EQ(other.result(), S_OK);
    ProgramProcess ofOther = Peer({"client", "\\\\.\\pipe\\VLXpOther"});
    ASSERT_TRUE(ofOther.WaitForLine("connect 0"));
    ASSERT_TRUE(other.log.WaitFor("connected 1"));
    const std::string otherName = Ask(ofOther, XP_KIND_INTERNAL, XP_MSG_EVENT_PIPE);
    EXPECT_EQ(otherName.rfind("answer 0 8 VLXP_CLIENT_PIPE_1" + tag, 0), 0u) << otherName;
    EXPECT_NE(otherName, Ask(second, XP_KIND_INTERNAL, XP_MSG_EVENT_PIPE));
}

// What a client that was turned away hears: its connection ended while it asked for its event
// pipe.
const std::string kTurnedAway = "connect " + std::to_string(kUnexpected);

TEST(XpServer, AClientTheCallbackRefusesIsTurnedAwayAloneAndTheNextOnesAreServed) {
    Server server;
    server.refused = {1};
    ProgramProcess refused = Peer({"client", kPipeArgument});
    EXPECT_TRUE(refused.WaitForLine(kTurnedAway));
    EXPECT_TRUE(server.log.WaitFor("refused 1"));
    std::vector<std::unique_ptr<ProgramProcess>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<ProgramProcess>(ConnectedClient()));
    for (std::size_t i = 0; i < clients.size(); ++i) {
        EXPECT_EQ(Ask(*clients[i], XP_KIND_METHOD, 2), "answer 0 0 0") << i;
        EXPECT_EQ(server.log.Count("request " + std::to_string(i + 2) + " 1 2 0"), 1) << i;
    }
    EXPECT_EQ(server.log.Count("gone 1"), 0);  // it never joined
}

TEST(XpServer, ClientsThatConnectAtOnceAreAnnouncedSideBySideAndAllServed) {
    // Every "connected" callback holds on until all of them have begun: announced one after
    // another, the first would hold on for good and the clients behind it, each waiting for the
    // answer to its name question, would give up.
    constexpr int kClients = 8;
    Server server;
    std::mutex mutex;
    std::condition_variable changed;
    int begun = 0;
    server.onConnected = [&](ULONG) -> LONG {
        std::unique_lock lock(mutex);
        ++begun;
        changed.notify_all();
        return changed.wait_for(lock, 30s, [&] { return begun == kClients; }) ? S_OK : E_FAIL;
    };
    std::vector<std::unique_ptr<ProgramProcess>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(
            std::make_unique<ProgramProcess>(Peer({"--on-go", "client", kPipeArgument})));
    for (auto& client : clients)
        client->Send("go");
    for (std::size_t i = 0; i < clients.size(); ++i) {
        EXPECT_EQ(clients[i]->WaitForLineStartingWith("connect ", 30000), "connect 0") << i;
        EXPECT_EQ(Ask(*clients[i], XP_KIND_METHOD, 2), "answer 0 0 0") << i;
    }
    for (int id = 1; id <= kClients; ++id)
        EXPECT_EQ(server.log.Count("request " + std::to_string(id) + " 1 2 0"), 1) << id;
    EXPECT_EQ(begun, kClients);
}

TEST(XpServer, AnEventNameAnotherProcessHoldsTurnsThatClientAwayAtOnceAndTheNextIsServed) {
    Server server;
    ProgramProcess first = ConnectedClient();
    const std::string firstName = Ask(first, XP_KIND_INTERNAL, XP_MSG_EVENT_PIPE);
    const std::string prefix = "answer 0 8 VLXP_CLIENT_PIPE_1";
    ASSERT_EQ(firstName.rfind(prefix, 0), 0u) << firstName;
    const std::string tag = firstName.substr(prefix.size());  // "_<pid>_<n>"
    // Any process of the user may take the name the next client would get.
    ProgramProcess holder = Peer({"hold", "VLXP_CLIENT_PIPE_2" + tag});
    ASSERT_TRUE(holder.WaitForLine("holding"));

    ProgramProcess second = Peer({"client", kPipeArgument});
    EXPECT_TRUE(second.WaitForLine(kTurnedAway));
    ProgramProcess third = ConnectedClient();
    EXPECT_EQ(Ask(third, XP_KIND_METHOD, 2), "answer 0 0 0");
    EXPECT_EQ(server.log.lines(),
              (std::vector<std::string>{"connected 1", "connected 3", "request 3 1 2 0"}));
}

TEST(XpServer, RequestsAreAnsweredByTheCallbackOrByTheLibrary) {
    Server server;
    ProgramProcess client = ConnectedClient();
    struct Row {
        const char* what;
        int kind, id;
        std::string answer;
        bool callbackCalled;
    };
    const Row rows[] = {
        {"an internal message other than the name question", 6, 5,
         "answer " + std::to_string(kInvalidArg) + " 0 0", false},
        {"a callback that fails without a reply", 1, 1, "answer " + std::to_string(kEFail) + " 0 0",
         true},
        {"a callback that succeeds without a reply: 4 zero bytes", 3, 2, "answer 0 0 0", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Ask(client, row.kind, row.id), row.answer);
        EXPECT_EQ(server.log.Count("request 1 " + std::to_string(row.kind) + " " +
                                   std::to_string(row.id) + " 0"),
                  row.callbackCalled ? 1 : 0);
    }
}

TEST(XpServer, ARequestThatIsNotAPacketIsAnsweredAndTheClientIsServedOn) {
    Server server;
    ProgramProcess byHand = Peer({"oddclient", SocketOf(kPipe)});
    // A text of 3 bytes, its NUL at an odd offset: refused, in its own answer.
    EXPECT_EQ(byHand.WaitForLineStartingWith("answer "),
              "answer " + std::to_string(LONG(XP_E_BADPACKET)));
    EXPECT_TRUE(byHand.WaitForLine("answer 0"));
    EXPECT_EQ(server.log.Count("request 1 1 2 0"), 1);
    EXPECT_EQ(server.log.Count("request 1 1 9 1"), 0);  // the callback never saw it
}

TEST(XpServer, FiringRefusesWhatItCannotSend) {
    Server server;
    const Packet event = EmptyPacket(1);
    EXPECT_EQ(XPFireClientEvent(42, server.handle(), event.get()), kInvalidArg);
    EXPECT_EQ(XPFireClientEvent(1, nullptr, event.get()), kInvalidArg);
    EXPECT_EQ(XPFireServerEvent(server.handle(), nullptr), kInvalidArg);
    VARIANT count{};
    count.vt = VT_UI4;
    count.ulVal = 2;
    const Packet chunkHeader(XPCreateDataPacket(1, XP_MSG_CHUNKS, XP_KIND_INTERNAL, &count));
    EXPECT_EQ(XPFireServerEvent(server.handle(), chunkHeader.get()), kInvalidArg);
    // Its text would not arrive: the client's event thread would end on it.
    EXPECT_EQ(XPFireServerEvent(server.handle(), PacketWithATextCutShort().get()), kInvalidArg);
    EXPECT_EQ(XPFireServerEvent(server.handle(), event.get()), S_OK);  // nobody to send to
}

TEST(XpServer, ClosingTellsEveryClientAndGivesNoGoneNotices) {
    Server server;
    ProgramProcess one = ConnectedClient(), two = ConnectedClient();
    ASSERT_TRUE(server.log.WaitFor("connected 2"));
    EXPECT_EQ(server.Close(), S_OK);
    EXPECT_TRUE(one.WaitForLine("event 6 1 0"));
    EXPECT_TRUE(two.WaitForLine("event 6 1 0"));
    EXPECT_EQ(server.log.Count("gone 1") + server.log.Count("gone 2"), 0);
    // The name is free again at once.
    Server again;
    EXPECT_EQ(again.result(), S_OK);
}

TEST(XpServer, ClosingWaitsForACallbackInProgressAndNoCallbackFollows) {
    Server server;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server.onRequest = [released](ULONG, _dataPacket*, _dataPacket**) {
        released.wait();
        return S_OK;
    };
    ProgramProcess client = ConnectedClient();
    client.Send("ask 1 99");
    ASSERT_TRUE(server.log.WaitFor("request 1 1 99 0"));

    auto closed = std::async(std::launch::async, [&] { return server.Close(); });
    ASSERT_TRUE(client.WaitForLine("event 6 1 0"));  // told, while the callback still runs
    EXPECT_EQ(closed.wait_for(0s), std::future_status::timeout);
    release.set_value();
    EXPECT_EQ(closed.get(), S_OK);
    const auto callsAtClose = server.log.lines().size();
    // The client is not left waiting (its answer, or a broken pipe if the close came first).
    EXPECT_NE(client.WaitForLineStartingWith("answer "), "");
    EXPECT_EQ(server.log.lines().size(), callsAtClose);
}

TEST(XpServer, AClientStillBusyWithAnEventMakesFiringGiveUpAfter3000MsOfClockTime) {
    Server server;
    ProgramProcess client = ConnectedClient();
    ASSERT_TRUE(server.log.WaitFor("connected 1"));
    client.Send("hold");
    ASSERT_TRUE(client.WaitForLine("holding"));
    const Packet first = EmptyPacket(31), second = EmptyPacket(32);
    ASSERT_EQ(XPFireClientEvent(1, server.handle(), first.get()), S_OK);
    ASSERT_TRUE(client.WaitForLine("event 1 31 0"));  // its callback holds on to it
    {
        vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
        const auto start = vl::win::Now();
        EXPECT_EQ(XPFireClientEvent(1, server.handle(), second.get()), S_FALSE);
        const auto waited = vl::win::Now() - start;
        EXPECT_GE(waited, 3000ms);
        EXPECT_LT(waited, 3200ms);
    }
    client.Send("release");
    EXPECT_EQ(XPFireClientEvent(1, server.handle(), second.get()), S_OK);
    EXPECT_TRUE(client.WaitForLine("event 1 32 0"));
    EXPECT_EQ(client.Count("event 1 32 0"), 1);
}

TEST(XpServer, CallbacksFiringEventsWhileOthersFireAndRequestNeitherLoseNorDoubleAnEvent) {
    Server server;
    std::atomic<ULONG> nextEvent{1000};
    std::mutex firedMutex;
    std::map<ULONG, std::set<ULONG>> firedTo;  // client -> events fired to it alone
    server.onRequest = [&](ULONG client, _dataPacket*, _dataPacket**) {
        const ULONG id = nextEvent++;
        const Packet event = EmptyPacket(id);
        const LONG hr = XPFireClientEvent(client, server.handle(), event.get());
        std::lock_guard lock(firedMutex);
        if (hr == S_OK) firedTo[client].insert(id);
        return hr == S_OK ? S_OK : E_FAIL;
    };
    constexpr int kClients = 3, kRequests = 6, kBroadcasts = 6;
    std::vector<std::unique_ptr<ProgramProcess>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(std::make_unique<ProgramProcess>(ConnectedClient()));
    ASSERT_TRUE(server.log.WaitFor("connected " + std::to_string(kClients)));

    for (auto& client : clients)
        client->Send("stress " + std::to_string(kRequests) + " 20");
    std::thread broadcaster([&] {
        for (ULONG id = 1; id <= kBroadcasts; ++id)
            XPFireServerEvent(server.handle(), EmptyPacket(id).get());
    });
    for (auto& client : clients)
        EXPECT_TRUE(client->WaitForLine("stressed " + std::to_string(kRequests), 30000));
    broadcaster.join();

    for (int c = 0; c < kClients; ++c) {
        SCOPED_TRACE("client " + std::to_string(c + 1));
        ProgramProcess& client = *clients[std::size_t(c)];
        std::set<ULONG> expected(firedTo[ULONG(c + 1)]);
        EXPECT_EQ(expected.size(), std::size_t(kRequests));
        for (ULONG id = 1; id <= kBroadcasts; ++id)
            expected.insert(id);
        for (ULONG id : expected)
            EXPECT_TRUE(client.WaitForLine("event 1 " + std::to_string(id) + " 0")) << id;
        std::multiset<std::string> events;
        for (const std::string& line : client.lines())
            if (line.rfind("event ", 0) == 0) events.insert(line);
        EXPECT_EQ(events.size(), expected.size());
        for (const std::string& line : events)
            EXPECT_EQ(events.count(line), 1u) << line;
    }
}

TEST(XpServer, TenThousandShortConnectionsLeaveItServingWithinItsThreadsAndDescriptors) {
    // A server process that may open 1,024 files, as processes usually may. Once, such a flood
    // took it to thousands of threads and to its descriptor limit, where its pipe was given up.
    ProgramProcess server = Peer({"--open-files", "1024", "server", kPipeArgument});
    ASSERT_TRUE(server.WaitForLine("ready"));
    const Holdings atRest = HoldingsOf(server.pid());
    ProgramProcess flood = Peer({"flood", SocketOf(kPipe), "10000"});
    // The server is looked at between waits of a millisecond or two for the flood's report, and
    // its own reports are read meanwhile (unread, they would hold it up when its pipe is full).
    Holdings most = atRest;
    const auto reported = [](const std::vector<std::string>& lines) { return !lines.empty(); };
    const auto never = [](const std::vector<std::string>&) { return false; };
    const auto until = std::chrono::steady_clock::now() + 240s;
    while (!flood.ReadUntil(reported, 2) && std::chrono::steady_clock::now() < until) {
        server.ReadUntil(never, 2);
        const Holdings now = HoldingsOf(server.pid());
        most.threads = std::max(most.threads, now.threads);
        most.descriptors = std::max(most.descriptors, now.descriptors);
    }
    EXPECT_EQ(flood.WaitForLineStartingWith("flooded ", 0), "flooded 10000");
    ::testing::Test::RecordProperty("most_threads", int(most.threads));
    ::testing::Test::RecordProperty("most_descriptors", int(most.descriptors));
    // A monitor thread per client served, and a moment of grace for threads just joined, which
    // leave the process's list a little after.
    EXPECT_LE(most.threads, atRest.threads + XP_MOST_CLIENTS + 4) << "at rest " << atRest.threads;
    // A client set up holds its connection, its event pipe's listener (the socket, the lock file,
    // the folder and a wake-up), its named event and, once an event is sent, its event connection.
    constexpr std::size_t kDescriptorsPerClient = 8;
    EXPECT_LE(most.descriptors, atRest.descriptors + XP_MOST_CLIENTS * kDescriptorsPerClient)
        << "at rest " << atRest.descriptors;

    ProgramProcess genuine = ConnectedClient();
    EXPECT_EQ(Ask(genuine, XP_KIND_METHOD, 2), "answer 0 0 0");
}

TEST(XpServer, AtMostItsClientsAreServedAtOnceAndTheNextWhenOneLeaves) {
    Server server;
    ASSERT_EQ(server.result(), S_OK);
    // XP_MOST_CLIENTS clients answered, and one more whose question waits.
    ProgramProcess holder = Peer({"holdclients", SocketOf(kPipe), std::to_string(XP_MOST_CLIENTS)});
    ASSERT_TRUE(holder.WaitForLine("holding " + std::to_string(XP_MOST_CLIENTS), 60000));
    const std::string next = "connected " + std::to_string(XP_MOST_CLIENTS + 1);
    holder.Send("drop");
    ASSERT_TRUE(holder.WaitForLine("dropped"));
    holder.Send("read");
    EXPECT_TRUE(holder.WaitForLine("answered"));
    // The one that waited was let in only once the first had gone.
    const std::vector<std::string> lines = server.log.lines();
    const auto gone = std::find(lines.begin(), lines.end(), "gone 1");
    const auto connected = std::find(lines.begin(), lines.end(), next);
    ASSERT_NE(connected, lines.end());
    EXPECT_LT(gone, connected);
}

TEST(XpServer, AnAcceptThatFailsIsTriedAgainAndTheClientServedOnceDescriptorsAreBack) {
#if defined(__SANITIZE_ADDRESS__)
    // The undefined-behaviour sanitizer checks an object's dynamic type the first time through a
    // pipe of its own, which a process without a descriptor left cannot make: it then reports a
    // fault that is not there, on whichever type the failed accept's path meets first.
    GTEST_SKIP() << "a starved process cannot be checked by the sanitizers; the plain build runs "
                    "this";
#endif
    ProgramProcess server = Peer({"--debug-lines", "server", kPipeArgument});
    ASSERT_TRUE(server.WaitForLine("ready"));
    server.Send("starve");  // the server process can open no more files
    ASSERT_TRUE(server.WaitForLine("starved"));
    ProgramProcess client = Peer({"client", kPipeArgument});
    // Its connection cannot be accepted (ERROR_NOT_ENOUGH_MEMORY), and waits; the pipe is still
    // served.
    const std::string report = "An error has occured in function: XpBridgeManagerThreadProc\r";
    EXPECT_TRUE(server.WaitForLine(report));
    EXPECT_TRUE(server.WaitForLine("System Error Code: 0x8\r"));
    EXPECT_TRUE(std::filesystem::exists(SocketOf(kPipe)));
    server.Send("feed");
    EXPECT_EQ(client.WaitForLineStartingWith("connect "), "connect 0");
    EXPECT_EQ(Ask(client, XP_KIND_METHOD, 2), "answer 0 0 0");
    EXPECT_EQ(server.Count(report), 1) << "a run of failures is reported once";
}

TEST(XpServer, ProcessesOfAnotherUserAreNotServed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play another user";
    const std::string nobody = "65534";
    Server server;
    ASSERT_EQ(server.result(), S_OK);
    // Another user cannot even enter the user's pipe folder.
    ProgramProcess outsider = Peer({"--as-user", nobody, "client", kPipeArgument});
    EXPECT_TRUE(outsider.WaitForLine("connect 1722"));

    // With the folders opened to everyone, the connection is made and then refused.
    const auto file = vl::win::PipeFileOf(kPipe).value();
    const std::filesystem::path socket = file.folder + "/" + file.name;
    const std::vector<std::filesystem::path> opened = {
        vl::win::Machine::Root(), vl::win::Machine::RuntimeFolder(), file.folder, socket};
    std::vector<mode_t> modes;
    for (const auto& path : opened) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        modes.push_back(st.st_mode & 07777);
        ::chmod(path.c_str(), path == socket ? 0777 : 0711);
    }
    ProgramProcess byHand = Peer({"--as-user", nobody, "rawclient", socket.string()});
    EXPECT_TRUE(byHand.WaitForLine("refused"));
    for (std::size_t i = 0; i < opened.size(); ++i)
        ::chmod(opened[i].c_str(), modes[i]);

    ProgramProcess own = ConnectedClient();
    EXPECT_TRUE(server.log.WaitFor("connected 1"));  // the outsider got no id
    EXPECT_EQ(server.log.lines(), std::vector<std::string>{"connected 1"});
}

// ---- This process as the client ---------------------------------------------------------------

// A client connection to kPipe whose callback writes "<kind> <id> <argc>" of every event to its
// log, notes whether it ran on the test's thread, and then runs `duringCallback`.
class Client {
public:
    explicit Client(std::function<void()> duringCallback = {})
        : duringCallback_(std::move(duringCallback)) {
        result_ = XPCreateClientConnection(kPipe.data(), &Callback, this, &connection_);
    }
    ~Client() {
        if (connection_) XPCloseClientConnection(connection_);
    }
    LONG result() const { return result_; }
    void* handle() const { return connection_; }
    LONG Close() { return XPCloseClientConnection(std::exchange(connection_, nullptr)); }

    LineLog events;
    std::atomic<bool> calledOnThisThread{false};

private:
    static void Callback(void* user, _dataPacket* event) {
        auto* self = static_cast<Client*>(user);
        if (std::this_thread::get_id() == self->creator_) self->calledOnThisThread = true;
        self->events.Add(Describe(event));
        if (self->duringCallback_) self->duringCallback_();
    }

    const std::function<void()> duringCallback_;
    const std::thread::id creator_ = std::this_thread::get_id();
    void* connection_ = nullptr;
    LONG result_ = E_FAIL;
};

ProgramProcess PeerServer() {
    ProgramProcess server = Peer({"server", kPipeArgument});
    EXPECT_TRUE(server.WaitForLine("ready"));
    return server;
}

TEST(XpClient, APipeThatNobodyServesGives1722AndLeavesTheHandleAlone) {
    void* connection = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(XPCreateClientConnection(u"\\\\.\\pipe\\nobody", nullptr, nullptr, &connection),
              XP_SERVER_UNAVAILABLE);
    EXPECT_EQ(connection, reinterpret_cast<void*>(0x1234));
    EXPECT_EQ(XPCreateClientConnection(nullptr, nullptr, nullptr, &connection), kInvalidArg);
    EXPECT_EQ(XPCreateClientConnection(kPipe.data(), nullptr, nullptr, nullptr), kInvalidArg);
}

TEST(XpClient, AnswersBecomeResultsAndValues) {
    ProgramProcess server = PeerServer();
    Client client;
    ASSERT_EQ(client.result(), S_OK);
    void* c = client.handle();

    _dataPacket* reply = reinterpret_cast<_dataPacket*>(0x1);
    EXPECT_EQ(XPSendData(c, EmptyPacket(1).get(), &reply), kEFail);  // 4 bytes of E_FAIL
    EXPECT_EQ(reply, nullptr);

    LONG number = 77;
    EXPECT_EQ(XPGetProperty(c, 2, &number), S_OK);  // a bare S_OK: 0
    EXPECT_EQ(number, 0);
    EXPECT_EQ(XPInvokeOperation(c, 3, &number), S_OK);
    EXPECT_EQ(number, 0x12345678);
    SHORT low = 0;
    EXPECT_EQ(XPGetProperty(c, 3, &low), S_OK);
    EXPECT_EQ(low, 0x5678);
    EXPECT_EQ(XPInvokeOperation(c, 2), S_OK);
    EXPECT_EQ(XPInvokeOperation(c, 2, static_cast<LONG*>(nullptr)), kInvalidArg);

    const auto text = [&](ULONG id) {
        BSTR value = nullptr;
        const LONG hr = XPInvokeOperation(c, id, &value);
        const vl::com::Bstr owned = vl::com::Bstr::Adopt(value);
        return std::to_string(hr) + " " +
               (owned.IsNull() ? "<null>" : vl::text::ToUtf8(owned.view()));
    };
    EXPECT_EQ(text(3), "0 ");  // a VT_I4 reply holds no text: an empty string
    EXPECT_EQ(text(4), "0 r\u00e9ponse");
    EXPECT_EQ(text(6), "0 " + std::string(5000, 'L'));  // came in pieces
    BSTR property = nullptr;
    EXPECT_EQ(XPGetProperty(c, 4, &property), S_OK);
    EXPECT_EQ(vl::com::Bstr::Adopt(property).view(), u"r\u00e9ponse");
}

TEST(XpClient, PutsSendTheirValueAsItStands) {
    ProgramProcess server = PeerServer();
    Client client;
    ASSERT_EQ(client.result(), S_OK);
    EXPECT_EQ(XPSetProperty(client.handle(), 5, SHORT(1)), S_OK);
    EXPECT_TRUE(server.WaitForLine("request 1 5 5 1 11:1"));  // VT_BOOL holding 1, not -1
    EXPECT_EQ(XPSetProperty(client.handle(), 5, LONG(-7)), S_OK);
    EXPECT_TRUE(server.WaitForLine("request 1 5 5 1 3:-7"));
    const vl::com::Bstr text(u"\u00e9t\u00e9");
    EXPECT_EQ(XPSetProperty(client.handle(), 5, text.get()), S_OK);
    EXPECT_TRUE(server.WaitForLine("request 1 5 5 1 8:\u00e9t\u00e9"));
    EXPECT_EQ(text.view(), u"\u00e9t\u00e9");  // still the caller's
}

TEST(XpClient, EventsComeOneAtATimeOnTheLibrarysThread) {
    ProgramProcess server = PeerServer();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls{0};
    Client client([&calls, released] {
        if (++calls == 1) released.wait();  // the first event's callback holds on
    });
    ASSERT_EQ(client.result(), S_OK);
    server.Send("fire 31");
    ASSERT_TRUE(client.events.WaitFor("1 31 1"));
    server.Send("fire 32");  // waits in the server until the callback of 31 has returned
    EXPECT_EQ(client.events.lines(), std::vector<std::string>{"1 31 1"});
    release.set_value();
    EXPECT_TRUE(client.events.WaitFor("1 32 1"));
    EXPECT_TRUE(server.ReadUntil([&](const auto&) { return server.Count("fired 0") == 2; }));
    EXPECT_EQ(client.events.lines(), (std::vector<std::string>{"1 31 1", "1 32 1"}));
    EXPECT_FALSE(client.calledOnThisThread);
}

TEST(XpClient, ACallbackMayFireAtTheClientThatAsked) {
    ProgramProcess server = PeerServer();
    Client client;
    ASSERT_EQ(client.result(), S_OK);
    EXPECT_EQ(XPInvokeOperation(client.handle(), 7), S_OK);
    EXPECT_TRUE(server.WaitForLine("fired-in-callback 0"));
    EXPECT_TRUE(client.events.WaitFor("1 70 1"));
}

TEST(XpClient, EachEndSeesTheOtherGo) {
    ProgramProcess server = PeerServer();
    {
        Client client;
        ASSERT_EQ(client.result(), S_OK);
        EXPECT_EQ(client.Close(), S_OK);
        EXPECT_TRUE(server.WaitForLine("gone 1"));
    }
    Client client;
    ASSERT_EQ(client.result(), S_OK);
    server.Send("close");
    EXPECT_TRUE(client.events.WaitFor("6 1 0"));
    EXPECT_TRUE(server.WaitForLine("closed 0"));
    EXPECT_EQ(XPInvokeOperation(client.handle(), 2), kUnexpected);
}

TEST(XpClient, TextsThatWouldNotArriveAreRefusedBothWaysAndTheConnectionGoesOn) {
    ProgramProcess server = PeerServer();
    Client client;
    ASSERT_EQ(client.result(), S_OK);
    void* c = client.handle();
    const std::u16string withNul(u"a\0b", 3);
    // Not built, so nothing is sent: a text holding a NUL, one of an odd number of bytes.
    const vl::com::Bstr text(withNul);
    EXPECT_EQ(XPSetProperty(c, 5, text.get()), kInvalidArg);
    const vl::com::Bstr oddLength = vl::com::Bstr::Adopt(SysAllocStringByteLen("abc", 3));
    EXPECT_EQ(XPSetProperty(c, 5, oddLength.get()), kInvalidArg);
    vl::com::Variant args[] = {vl::com::Variant(withNul), vl::com::Variant(u"cd")};
    vl::com::Variant result;
    EXPECT_EQ(XPInvokeOperation(c, 2, 9, XP_KIND_METHOD, args, &result), kInvalidArg);
    // A packet whose text does not end inside it is not sent either.
    _dataPacket* none = reinterpret_cast<_dataPacket*>(0x1);
    EXPECT_EQ(XPSendData(c, PacketWithATextCutShort().get(), &none), kInvalidArg);
    EXPECT_EQ(none, nullptr);
    // A reply whose texts end before it does (they would read "a" and "b") is refused.
    _dataPacket* reply = reinterpret_cast<_dataPacket*>(0x1);
    EXPECT_EQ(XPSendData(c, EmptyPacket(8).get(), &reply), XP_E_BADPACKET);
    EXPECT_EQ(reply, nullptr);

    BSTR answer = nullptr;
    EXPECT_EQ(XPInvokeOperation(c, 4, &answer), S_OK);
    EXPECT_EQ(vl::com::Bstr::Adopt(answer).view(), u"r\u00e9ponse");
    ASSERT_TRUE(server.WaitForLine("request 1 1 4 0"));
    std::vector<std::string> requests;
    for (const std::string& line : server.lines())
        if (line.rfind("request ", 0) == 0) requests.push_back(line);
    EXPECT_EQ(requests, (std::vector<std::string>{"request 1 1 8 0", "request 1 1 4 0"}));
}

TEST(XpClient, PiecesOfAnAnswerThatComeLateAreWaitedFor) {
    ProgramProcess server = Peer({"rawserver", kPipeArgument});
    ASSERT_TRUE(server.WaitForLine("ready"));
    Client client;
    ASSERT_EQ(client.result(), S_OK);
    auto answer = std::async(std::launch::async, [&] {
        BSTR value = nullptr;
        const LONG hr = XPInvokeOperation(client.handle(), 11, &value);
        return std::make_pair(hr, vl::com::Bstr::Adopt(value));
    });
    ASSERT_TRUE(server.WaitForLine("half sent"));
    server.Send("rest");
    const bool answered = answer.wait_for(10s) == std::future_status::ready;
    if (!answered) server.Kill();  // its end closes: the call returns
    ASSERT_TRUE(answered);
    const auto [hr, text] = answer.get();
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(text.view(), std::u16string(5000, u'L'));
}

TEST(XpClient, AServerThatNeverAnswersTheNameQuestionGives1722After5000MsOfClockTime) {
    ProgramProcess server = Peer({"muteserver", kPipeArgument});
    ASSERT_TRUE(server.WaitForLine("ready"));
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    const auto start = vl::win::Now();
    void* connection = nullptr;
    EXPECT_EQ(XPCreateClientConnection(kPipe.data(), nullptr, nullptr, &connection),
              XP_SERVER_UNAVAILABLE);
    EXPECT_GE(vl::win::Now() - start, 5000ms);
    EXPECT_LT(vl::win::Now() - start, 5200ms);
    EXPECT_EQ(connection, nullptr);
}

TEST(XpClient, AnUnreadAnswerMakesTheNextRequestGiveUpAfter3000MsOfClockTime) {
    ProgramProcess server = Peer({"rawserver", kPipeArgument});
    ASSERT_TRUE(server.WaitForLine("ready"));
    Client client;
    ASSERT_EQ(client.result(), S_OK);
    EXPECT_EQ(XPInvokeOperation(client.handle(), 2), S_OK);  // reads the first of two answers
    ASSERT_TRUE(server.WaitForLine("answered twice"));
    vl::win::ScopedVirtualClock clock(vl::win::VirtualTime::AutoAdvance);
    const auto start = vl::win::Now();
    EXPECT_EQ(XPInvokeOperation(client.handle(), 2), S_FALSE);
    EXPECT_GE(vl::win::Now() - start, 3000ms);
    EXPECT_LT(vl::win::Now() - start, 3200ms);
    EXPECT_EQ(server.Count("answered twice"), 1);  // nothing was sent
}

}  // namespace
