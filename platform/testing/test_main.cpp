// The main of every test program: each test runs on a fresh, empty machine root and the real
// clock, so no test sees another's registry, files or named objects.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/win/clock.h"
#include "platform/win/machine.h"

namespace {

class FreshMachinePerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        vl::win::SetClock(nullptr);
        root_ = std::make_unique<vl::win::ScopedMachineRoot>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        root_.reset();
        vl::win::SetClock(nullptr);
    }
    std::unique_ptr<vl::win::ScopedMachineRoot> root_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests play audio into nothing, as fast as it is written, unless they choose a device.
    setenv("VOCALINE_AUDIO_DEVICE", "virtual", /*overwrite=*/0);
    // Test machines are thrown away: their files need not reach the disk (child processes inherit
    // this too).
    setenv("VOCALINE_NO_SYNC", "1", /*overwrite=*/0);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshMachinePerTest);
    return RUN_ALL_TESTS();
}
