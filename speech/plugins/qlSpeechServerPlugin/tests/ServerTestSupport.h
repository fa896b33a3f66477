// What the speech-server plug-in's tests share: the test speech server on this process's own
// loopback address, port 80 (tests that need it are skipped, saying why, where that port cannot
// be bound: it needs root, as CI has), and the protocol log read back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/win/machine.h"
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

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace vl::speech::testing
