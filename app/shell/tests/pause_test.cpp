// The busy wait ends at its deadline, also where a wrapping timer would start again at 0.
#include <gtest/gtest.h>

#include <chrono>

#include "app/shell/frmMainAct.h"
#include "platform/win/clock.h"

namespace vl::app::testing {
namespace {

TEST(Pause, EndsAfterItsTimeAlsoAcrossTheTimersWrap) {
    // 50 ms before the 32-bit tick count wraps, as a seconds-since-midnight timer does at 0:00.
    win::ScopedVirtualClock clock(0xFFFFFFFFu - 50, win::VirtualTime::AutoAdvance);
    const auto start = win::Now();
    const std::uint32_t startTick = win::TickCount();
    frmMainAct::Pause(0.1f);
    EXPECT_GE(win::Now() - start, win::Millis(100));
    EXPECT_LT(win::TickCount(), startTick) << "the tick count wrapped during the wait";
}

}  // namespace
}  // namespace vl::app::testing
