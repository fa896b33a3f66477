// The main of every test program: each test runs on a fresh, empty machine root and the real
// clock, with nothing waiting in its thread's queue, so no test sees another's registry, files,
// named objects or leftover messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/testing/child_process.h"
#include "platform/win/clock.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"

namespace {

class FreshMachinePerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        vl::win::SetClock(nullptr);
        root_ = std::make_unique<vl::win::ScopedMachineRoot>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        vl::win::model::DropQueuedWork();
        root_.reset();
        vl::win::SetClock(nullptr);
    }
    std::unique_ptr<vl::win::ScopedMachineRoot> root_;
};

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// A freed block stays in quarantine until 32 MB more have been freed, not 256: still far more
// than lies between a release and a use after it, while a test no longer touches hundreds of
// megabytes of fresh pages for the pictures and pages it makes and frees (the main program's
// tests take half the time). Weak: a test program that must keep less aside defines its own.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return "quarantine_size_mb=32";
}
#endif

int main(int argc, char** argv) {
    // A fresh run that a test started for a child's part (child_process.h) does only that.
    vl::testing::RunChildEntryIfAsked(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Tests play audio into nothing, as fast as it is written, unless they choose a device.
    setenv("VOCALINE_AUDIO_DEVICE", "virtual", /*overwrite=*/0);
    // Test machines are thrown away: their files need not reach the disk (child processes inherit
    // this too).
    setenv("VOCALINE_NO_SYNC", "1", /*overwrite=*/0);
    // Text is measured and drawn in the tests' own fonts, whatever the machine has installed
    // (cmake/TestFonts.cmake); the processes a test starts inherit this.
    setenv("FONTCONFIG_FILE", VOCALINE_TEST_FONTCONFIG, /*overwrite=*/1);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshMachinePerTest);
    return RUN_ALL_TESTS();
}
