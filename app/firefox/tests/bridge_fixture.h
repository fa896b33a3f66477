// The fixtures of the bridge's tests over real loopback: SocketManager with its listener form in
// the test's process, the test extension (tests/peers/ff_extension) as its peer, and a local
// program that misbehaves (tests/peers/hostile_sender.py) beside it.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/firefox/SocketManager.h"
#include "app/firefox/tests/extension_peer.h"
#include "platform/forms/winsock.h"
#include "platform/testing/program_process.h"
#include "platform/win/message_queue.h"

namespace vl::app::firefox::testing {

inline int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridge.ListenPort = 0;
        bridge.Log = [this](std::u16string_view line) { log.push_back(U8(line)); };
        bridge.TextReaderTicked = [this] { return textReader; };
        bridge.StopSpeech = [this] { events.push_back("StopSpeech"); };
        bridge.StopEv = [this] { events.push_back("StopEv"); };
        bridge.Navigate = [this](const std::u16string& url) {
            events.push_back("Navigate " + U8(url) + " " + U8(bridge.CurrentURL));
        };
        bridge.ReadyToSpeakEvent = [this](bool flag) {
            events.push_back(flag ? "ReadyToSpeak 1" : "ReadyToSpeak 0");
        };
        // As the interface object answers a connection: the options go out.
        bridge.Connection = [this](const std::u16string& info) {
            events.push_back("Connection " + U8(info));
            bridge.SendSettings();
        };
    }
    void TearDown() override {
        ext.Stop();
        if (bridge.Winsock) bridge.Winsock->Unload();
    }
    void Start() {
        bridge.Init();
        ASSERT_TRUE(bridge.Winsock);
        port = bridge.Winsock->sockMain(0).LocalPort();
    }
    void StartPeer(std::vector<std::string> arguments = {}) {
        ext.Start(port, std::move(arguments));
    }
    void Script(const std::string& line) { ext.Script(line); }
    // Opens the peer's connection `n` and waits until the bridge has it set up.
    void Connect(int n) {
        const std::size_t before = Connections();
        ext.Open(n);
        ASSERT_TRUE(PumpUntil([&] { return Connections() > before; }));
    }
    // Waits until the reading's commands go to element `index`: its connection has answered its
    // greeting (the page's address, as the extension does) or sent a message.
    void Served(int index) {
        ASSERT_TRUE(PumpUntil([&] { return bridge.Winsock->NewestConnection() == index; }));
    }
    std::size_t Connections() const {
        std::size_t n = 0;
        for (const std::string& e : events)
            n += e.rfind("Connection ", 0) == 0;
        return n;
    }
    std::vector<std::string> Commands(int n = 1) const { return ext.Commands(n); }
    bool WaitForCommands(std::size_t count, int n = 1) { return ext.WaitForCommands(count, n); }
    std::string Status() { return U8(bridge.Winsock->txtStatus->Text()); }

    SocketManager bridge;
    vl::app::firefox::testing::ExtensionPeer ext;
    std::vector<std::string> log, events;
    bool textReader = false;
    int port = 0;
};

// The program's resident memory, in MiB.
inline long ResidentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

// Runs this thread's messages until `done`, given up after `seconds` of real time. The sender's
// lines come on a pipe the thread does not watch, so the wait is woken every few milliseconds of
// real time to look at them (whatever clock the test runs on).
inline bool PumpFor(int seconds, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::jthread waker([thread = vl::win::CurrentThreadId()](std::stop_token stop) {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        while (!wake.wait_for(lock, stop, std::chrono::milliseconds(5), [] { return false; }) &&
               !stop.stop_requested())
            vl::win::PostClosure(thread, [] {});
    });
    while (!done() && std::chrono::steady_clock::now() < until) {
        vl::win::WaitMessage(std::nullopt);
        vl::win::DoEvents();
    }
    return done();
}

// A local program that misbehaves (tests/peers/hostile_sender.py) against the bridge, and the test
// extension beside it as the real one.
class HostileSenderTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // The greeting without the options, whose pointer nudge pauses on the clock (some of
        // these tests stop it).
        bridge.Connection = [this](const std::u16string& info) {
            events.push_back("Connection " + U8(info));
        };
    }
    void TearDown() override {
        sender.reset();
        BridgeTest::TearDown();
    }
    void Send(const std::vector<std::string>& arguments) {
        std::vector<std::string> all{std::to_string(port)};
        all.insert(all.end(), arguments.begin(), arguments.end());
        sender.emplace(HOSTILE_SENDER_SCRIPT, all);
    }
    // Pumps until the sender has said `ok` for its mode.
    void AwaitSent(int seconds = 30) {
        ASSERT_TRUE(PumpFor(seconds, [&] {
            Drain();
            for (const std::string& line : sender->lines())
                if (line.rfind("ok ", 0) == 0) return true;
            return false;
        }));
    }
    // Takes in what the sender has printed so far.
    void Drain() {
        sender->ReadUntil([](const auto&) { return false; }, 2);
    }
    int SenderClosed() {
        Drain();
        int n = 0;
        for (const std::string& line : sender->lines())
            n += line.rfind("closed ", 0) == 0;
        return n;
    }
    int OpenConnections() const {
        int n = 0;
        for (auto* s : bridge.Winsock->sockMain.Elements())
            n += s->Index() > 0 && s->State() == vl::forms::kSckConnected;
        return n;
    }
    // Every one of `limit` places is held, and what the connections after the extension's (from
    // element 2 on) sent has been read.
    bool OthersHaveSpoken(int limit) const {
        if (OpenConnections() != limit) return false;
        for (int index = 2; index <= limit; ++index)
            if (bridge.Winsock->sockMain(index).BytesReceived() > 0) return false;
        return true;
    }
    // The real extension connects after the attack and is greeted and heard.
    void ExtensionIsServed() {
        StartPeer();
        Script("on JS:* text http://real.example/");
        const int before = static_cast<int>(Connections());
        ext.Open(1);
        ASSERT_TRUE(PumpFor(10, [&] { return static_cast<int>(Connections()) > before; }));
        ASSERT_TRUE(WaitForCommands(1));
        Script("send speech Heard at last");
        ASSERT_TRUE(PumpUntil([&] { return bridge.SpeechTextOriginal == u"Heard at last"; }));
    }

    std::optional<vl::testing::ProgramProcess> sender;
};

}  // namespace vl::app::firefox::testing
