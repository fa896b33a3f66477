// The run scenario against the test speech server: the server started on this process's own
// loopback address (port 80, which needs root), and the data folder told of it: its address as
// the configuration's first speech server, and its voices among the voices offered.
#pragma once

#include <memory>
#include <string>

#include "tests/speech_server/TestSpeechServer.h"

namespace vl::run {

// The voice the scenario speaks with on the test speech server.
constexpr const char16_t* kSpeechServerVoice = u"Streaming Kate";

// Starts the server and configures the data folder; nullptr with `error` filled when either
// fails. The server answers as long as the object lives.
std::unique_ptr<testing::TestSpeechServer> StartTestSpeechServer(std::string* error);

}  // namespace vl::run
