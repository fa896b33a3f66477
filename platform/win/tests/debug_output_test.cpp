/*
 * Checks where OutputDebugString sends its text: nowhere without a listener, to an attached
 * DebugOutputCapture from any thread, and to the file that VOCALINE_DEBUG_OUTPUT names.
 */
#include "platform/win/debug_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win/machine.h"

namespace {

using namespace vl::win;

TEST(DebugOutput, NobodyListensUntilAListenerIsAttached) {
    OutputDebugString(u"lost");
    DebugOutputCapture capture;
    OutputDebugString(u"one ");
    // Joined at once, so the order of the pieces is certain.
    std::thread([] { OutputDebugString(u"two"); }).join();
    EXPECT_EQ(capture.pieces(), (std::vector<std::u16string>{u"one ", u"two"}));
    EXPECT_EQ(capture.text(), u"one two");
}

TEST(DebugOutput, TheConfiguredFileGetsEveryPieceInUtf8) {
    const auto file = Machine::Root() / "debug.txt";
    ::setenv("VOCALINE_DEBUG_OUTPUT", file.c_str(), 1);
    OutputDebugString(u"caf\u00e9\r\n");
    OutputDebugString(u"next");
    ::unsetenv("VOCALINE_DEBUG_OUTPUT");
    // Read in binary, so that the line break is compared byte for byte; nothing is added between
    // pieces.
    std::ifstream in(file, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "caf\xC3\xA9\r\nnext");
}

}  // namespace
