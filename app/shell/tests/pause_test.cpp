// The busy wait ends at its deadline, also where a wrapping timer would start again at 0; the
// program's waits that use it take their time.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/mainform/frmMainAct.h"
#include "app/shell/tests/speech_fixture.h"
#include "platform/win/clock.h"

namespace vl::app::testing {
namespace {

TEST(Pause, EndsAfterItsTimeAlsoAcrossTheTimersWrap) {
    // 50 ms before the 32-bit tick count wraps, as a seconds-since-midnight timer does at 0:00.
    win::ScopedVirtualClock clock(win::StartTick{0xFFFFFFFFu - 50}, win::VirtualTime::AutoAdvance);
    const auto start = win::Now();
    const std::uint32_t startTick = win::TickCount();
    frmMainAct::Pause(0.1f);
    EXPECT_GE(win::Now() - start, win::Millis(100));
    EXPECT_LT(win::TickCount(), startTick) << "the tick count wrapped during the wait";
}

}  // namespace
}  // namespace vl::app::testing

namespace vl::app::testing {
namespace {

class Pauses : public SpeechTest {};

TEST_F(Pauses, CancelTheVoiceTestAndTheUnloadWaitTheirTimeOnTheClock) {
    RegisterSettings();
    frmMainAct& form = Form();  // on a virtual clock that jumps over every wait
    const auto took = [](const std::function<void()>& act) {
        const auto start = win::Now();
        act();
        return win::Now() - start;
    };
    EXPECT_GE(took([&] { form.cmdCancel_Click(); }), win::Millis(500)) << "Cancel";
    EXPECT_GE(took([&] { form.cmdTestSpeech_Click(); }), win::Millis(1000)) << "the voice test";
    // The unload's first part waits a second, letting messages through; its busy wait follows.
    EXPECT_GE(took([&] { form.Unload(); }), win::Millis(1500)) << "the unload";
    form_.reset();
}

}  // namespace
}  // namespace vl::app::testing
