// What the speech-server plug-in's tests share: the test speech server on this process's own
// loopback address, port 80 (tests that need it are skipped, saying why, where that port cannot
// be bound: it needs root, as CI has), and the protocol log read back.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/win/machine.h"
#include "platform/win/unique_fd.h"
#include "tests/speech_server/TestSpeechServer.h"

namespace vl::speech::testing {

inline std::unique_ptr<vl::testing::TestSpeechServer> StartSpeechServer(std::string& why) {
    auto server = vl::testing::TestSpeechServer::Start(&why);
    if (!server) why = "the test speech server needs port 80 on loopback (root): " + why;
    return server;
}

#define VL_START_SPEECH_SERVER(server)                                    \
    std::string why_##server;                                             \
    auto server = ::vl::speech::testing::StartSpeechServer(why_##server); \
    if (!server) GTEST_SKIP() << why_##server

// A client that speaks HTTP by hand, as a web page's browser or a program that misbehaves does:
// the bytes it is given, over one connection, and the status of what comes back.
class RawClient {
public:
    RawClient(const std::string& address, std::uint16_t port)
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
        // Only a reply that never comes waits this long.
        const timeval backstop{.tv_sec = 60, .tv_usec = 0};
        ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &backstop, sizeof backstop);
        connected_ =
            ::connect(socket_.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    }
    bool connected() const { return connected_; }
    void Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes.remove_prefix(std::size_t(n));
        }
    }
    // The reply's status: 0 when the connection ends (or is reset) without one.
    int Status() {
        std::string reply;
        char buffer[512];
        while (reply.find("\r\n") == std::string::npos) {
            const ssize_t n = ::recv(socket_.get(), buffer, sizeof buffer, 0);
            if (n <= 0) return 0;
            reply.append(buffer, std::size_t(n));
        }
        return reply.starts_with("HTTP/1.1 ") ? std::atoi(reply.c_str() + 9) : 0;
    }

private:
    win::UniqueFd socket_;
    bool connected_ = false;
};

// The status of the reply to `request`, sent whole on a connection of its own.
inline int RawStatus(const std::string& address, std::uint16_t port, std::string_view request) {
    RawClient client(address, port);
    client.Send(request);
    return client.Status();
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vl::speech::testing
