// Windows across real processes: a WM_COPYDATA record from another process reaches a window found
// by class name, a slow sender holds up no other, and a process of another user is refused
// (docs/window-messages.md).
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/testing/child_process.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/unique_fd.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace {

using namespace vl::win;
using namespace std::chrono_literals;
using vl::testing::ChildProcess;
using vl::testing::PipeSignal;

constexpr UINT kHaltCheck = WM_USER + 1000;
constexpr std::uint32_t kRecordSize = 2064;

// The navigation record the browser helper sends: type, address, browser window.
std::vector<std::byte> NavigationRecord(std::int32_t type, std::u16string_view address,
                                        std::uint32_t browser) {
    std::vector<std::byte> record(kRecordSize);
    std::memcpy(&record[0], &type, 4);
    std::memcpy(&record[4], address.data(), address.size() * 2);
    std::memcpy(&record[2052], &browser, 4);
    return record;
}

std::int64_t Checksum(const std::byte* bytes, std::size_t size) {
    return std::accumulate(bytes, bytes + size, std::int64_t(0), [](std::int64_t sum, std::byte b) {
        return sum * 31 % 1000003 + int(b);
    });
}

// The receiving process: a hidden window of the helper's class that takes one record and one
// private message, checks them, and ends.
int MessageWindowProcess(PipeSignal& ready) {
    const auto expected = NavigationRecord(2, u"http://example.test/page", 0x000A0B0C);
    bool recordOk = false;
    LPARAM halted = 0;
    RegisterClass({u"VL4WebMessageWindow", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                       if (m == WM_COPYDATA) {
                           const auto& cds = *reinterpret_cast<const COPYDATASTRUCT*>(l);
                           const auto* bytes = static_cast<const std::byte*>(cds.lpData);
                           recordOk = cds.dwData == 0 && cds.cbData == kRecordSize &&
                                      std::equal(bytes, bytes + kRecordSize, expected.begin());
                           return LRESULT(Checksum(bytes, cds.cbData));
                       }
                       if (m == kHaltCheck) halted = l;
                       return DefWindowProc(h, m, w, l);
                   }});
    const HWND window = CreateWindow({.className = u"VL4WebMessageWindow",
                                      .title = u"VL4WebMessageWindow",
                                      .style = WS_CAPTION,
                                      .rect = {-200, -200, -100, -100}});
    ready.Notify();
    const bool done = PumpUntil([&] { return recordOk && halted != 0; }, Now() + 20s);
    DestroyWindow(window);
    return done && halted == 0x0A0B0C ? 0 : 1;
}

TEST(RemoteWindows, ACopyDataRecordFromAnotherProcessReachesTheWindowFoundByClass) {
    PipeSignal ready;
    ChildProcess child([&] { return MessageWindowProcess(ready); });
    ASSERT_EQ(ready.WaitFor(), 1);

    const HWND window = FindWindow(u"vl4webmessagewindow", std::nullopt);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(FindWindow(u"VL4WebMessageWindow", u"VL4WebMessageWindow"), window);
    EXPECT_EQ(FindWindow(u"VL4WebMessageWindow", u"other title"), 0u);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(GetWindowThreadProcessId(window).process, 0u) << "nothing else is known of it";

    const auto record = NavigationRecord(2, u"http://example.test/page", 0x000A0B0C);
    const COPYDATASTRUCT cds{0, kRecordSize, record.data()};
    EXPECT_EQ(SendMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)),
              Checksum(record.data(), record.size()))
        << "delivered whole and answered synchronously";
    EXPECT_EQ(SendMessageTimeout(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 1000).status,
              SendStatus::Refused)
        << "system messages do not cross";
    EXPECT_TRUE(PostMessage(window, kHaltCheck, 0, 0x0A0B0C));
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_FALSE(IsWindow(window)) << "its entry went with it";
    EXPECT_EQ(FindWindow(u"VL4WebMessageWindow", std::nullopt), 0u);
}

// A peer that follows docs/window-messages.md byte by byte: sends WM_USER + 1 to `hwnd` of
// process `pid`; answers the reply's status, or -1 when it cannot connect, -2 without a reply.
int PeerSend(const std::string& folder, pid_t pid, std::uint32_t hwnd) {
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder + "/p" + std::to_string(pid) + ".sock";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    unsigned char request[56] = {'V', 'L', 'W', 'M', 1};
    const std::uint32_t message = WM_USER + 1, timeoutMs = 1000;
    std::memcpy(&request[8], &hwnd, 4);
    std::memcpy(&request[12], &message, 4);
    std::memcpy(&request[36], &timeoutMs, 4);
    unsigned char reply[16] = {};
    const bool answered =
        ::send(fd.get(), request, sizeof request, MSG_NOSIGNAL) == ssize_t(sizeof request) &&
        ::read(fd.get(), reply, sizeof reply) == ssize_t(sizeof reply);
    return answered ? reply[0] : -2;
}

// A connection to this process's message socket, as a peer makes it.
UniqueFd ConnectToOwnSocket() {
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (Machine::RuntimeFolder() / "windows").string() + "/p" +
                             std::to_string(::getpid()) + ".sock";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    return {};
}

bool SendBytes(int fd, std::size_t count, unsigned char first = 0) {
    std::vector<unsigned char> bytes(count, 0);
    if (!bytes.empty()) bytes[0] = first;
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(count);
}

// Waits until the other end has read everything sent on `fd`.
bool ReadByTheOtherEnd(int fd) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    for (int unread = 1; unread > 0; std::this_thread::yield()) {
        if (::ioctl(fd, SIOCOUTQ, &unread) != 0 || std::chrono::steady_clock::now() > giveUp)
            return false;
    }
    return true;
}

// The test's window class "Target" with the given procedure, gone with the test: a class outlives
// its windows, and an earlier test's class of the same name (its procedure counting into that
// test's variables) would otherwise take this one's place.
class TargetClass {
public:
    explicit TargetClass(WindowProc proc) { EXPECT_TRUE(RegisterClass({u"Target", proc})); }
    ~TargetClass() { EXPECT_TRUE(UnregisterClass(u"Target")); }
    TargetClass(const TargetClass&) = delete;
    TargetClass& operator=(const TargetClass&) = delete;
};

// Whether the other end closed `fd` without answering.
bool DroppedUnanswered(int fd) {
    pollfd p{fd, POLLIN, 0};
    unsigned char byte = 0;
    return ::poll(&p, 1, 10000) == 1 && ::read(fd, &byte, 1) == 0;
}

TEST(RemoteWindows, ASlowSenderHoldsNoOneAndIsDroppedTwoSecondsAfterItConnected) {
    ScopedVirtualClock clock;
    int records = 0, pings = 0;
    const TargetClass targetClass([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COPYDATA) ++records;
        if (m == WM_USER + 1) ++pings;
        return DefWindowProc(h, m, w, l);
    });
    const HWND target = CreateWindow({.className = u"Target"});
    const std::string folder = (Machine::RuntimeFolder() / "windows").string();
    struct stat socketFile {};
    ASSERT_EQ(::stat((folder + "/p" + std::to_string(::getpid()) + ".sock").c_str(), &socketFile),
              0);
    EXPECT_EQ(socketFile.st_mode & 0777, 0600u) << "the socket file is the user's alone";

    // A record's header and its first 1000 bytes, then nothing for a while.
    UniqueFd slow = ConnectToOwnSocket();
    ASSERT_GE(slow.get(), 0);
    unsigned char header[56] = {'V', 'L', 'W', 'M', 1};
    const std::uint32_t message = WM_COPYDATA, noTimeOut = 0xFFFFFFFF;
    std::memcpy(&header[8], &target, 4);
    std::memcpy(&header[12], &message, 4);
    std::memcpy(&header[36], &noTimeOut, 4);
    std::memcpy(&header[48], &kRecordSize, 4);
    ASSERT_EQ(::send(slow.get(), header, sizeof header, MSG_NOSIGNAL), ssize_t(sizeof header));
    ASSERT_TRUE(SendBytes(slow.get(), 1000, 2));
    ASSERT_TRUE(ReadByTheOtherEnd(slow.get()));

    // Another sender is served meanwhile.
    auto other =
        std::async(std::launch::async, [&] { return PeerSend(folder, ::getpid(), target); });
    ASSERT_TRUE(PumpUntil([&] { return pings == 1; }, std::nullopt));
    EXPECT_EQ(other.get(), 0);

    // More of the record 1.5 s after the connection, the rest never: the 2 seconds are for the
    // whole request, however it trickles in.
    clock->Advance(1500ms);
    ASSERT_TRUE(SendBytes(slow.get(), 500));
    ASSERT_TRUE(ReadByTheOtherEnd(slow.get()));
    clock->Advance(600ms);
    EXPECT_TRUE(DroppedUnanswered(slow.get()));
    slow.reset();
    DoEvents();
    EXPECT_EQ(records, 0);
    DestroyWindow(target);
}

TEST(RemoteWindows, AProcessOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another user needs root";
    std::atomic<int> received{0};
    const TargetClass targetClass([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER + 1) ++received;
        return DefWindowProc(h, m, w, l);
    });
    const HWND target = CreateWindow({.className = u"Target"});
    const std::string folder = (Machine::RuntimeFolder() / "windows").string();
    const pid_t self = ::getpid();

    PipeSignal triedClosed, opened;
    ChildProcess other([&] {
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            return 10;
        const int closedDoor = PeerSend(folder, self, target);
        triedClosed.Notify();
        opened.WaitFor();
        const int openDoor = PeerSend(folder, self, target);
        return closedDoor == -1 && openDoor == 4 ? 0 : 20 + openDoor;
    });
    // First the folder's permissions keep the other user out; then, with every door opened, the
    // listener's own check of the peer's user still refuses it.
    ASSERT_EQ(triedClosed.WaitFor(), 1);
    for (const auto& path :
         {Machine::Root(), Machine::RuntimeFolder(), Machine::RuntimeFolder() / "windows"})
        ::chmod(path.c_str(), 0755);
    ::chmod((folder + "/p" + std::to_string(self) + ".sock").c_str(), 0777);
    opened.Notify();
    EXPECT_EQ(other.Wait(), 0);
    DoEvents();
    EXPECT_EQ(received, 0) << "nothing was delivered";
    DestroyWindow(target);
}

}  // namespace
