// The bridge's log lines: each goes to the owner's log and to the debugger output, and a flood of
// them is bounded, the lines left out counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/firefox/BridgeLog.h"
#include "platform/base/text.h"
#include "platform/win/clock.h"
#include "platform/win/debug_output.h"

// A namespace of its own: the tests of one library share unity batches.
namespace bridge_log_test {

using vl::app::firefox::BridgeLog;

std::u16string Line(int i) {
    return u"line " + vl::text::FromAnsi(std::to_string(i));
}

TEST(BridgeLog, AFloodOfLinesIsBoundedAndWhatWasLeftOutIsCounted) {
    vl::win::ScopedVirtualClock clock;
    vl::win::DebugOutputCapture output;
    std::vector<std::u16string> lines;
    BridgeLog log;
    log.sink = [&](std::u16string_view line) { lines.emplace_back(line); };

    for (int i = 0; i < 1000; ++i)
        log.Write(Line(i));
    ASSERT_EQ(lines.size(), std::size_t(BridgeLog::kBurst));
    EXPECT_EQ(lines.back(), Line(BridgeLog::kBurst - 1));
    EXPECT_EQ(log.LeftOut(), 1000u - BridgeLog::kBurst);

    // One more line a kRefill, the count of those left out before it.
    clock->Advance(BridgeLog::kRefill);
    log.Write(u"after a while");
    log.Write(u"too soon");
    ASSERT_EQ(lines.size(), std::size_t(BridgeLog::kBurst + 2));
    EXPECT_EQ(lines[BridgeLog::kBurst], u"Firefox bridge: 980 lines were left out of the log");
    EXPECT_EQ(lines.back(), u"after a while");
    EXPECT_EQ(log.LeftOut(), 1u);

    // A quiet spell gives the whole burst back, never more.
    clock->Advance(BridgeLog::kRefill * (BridgeLog::kBurst * 10));
    lines.clear();
    for (int i = 0; i < 1000; ++i)
        log.Write(Line(i));
    EXPECT_EQ(lines.size(), std::size_t(BridgeLog::kBurst + 1));

    // The debugger output has every line written, each ended.
    const std::vector<std::u16string> pieces = output.pieces();
    ASSERT_EQ(pieces.size(), std::size_t(2 * BridgeLog::kBurst + 3));
    EXPECT_EQ(pieces.front(), u"line 0\n");
    EXPECT_EQ(pieces[BridgeLog::kBurst + 1], u"after a while\n");
}

}  // namespace bridge_log_test
