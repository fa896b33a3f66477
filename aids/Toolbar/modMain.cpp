#include "aids/Toolbar/modMain.h"

#include <chrono>

#include "platform/win/clock.h"

namespace vl::toolbar {

void Pause(double seconds) {
    // A sleep, not a spin: it dispatches nothing either, and a test's virtual clock ends it.
    win::SleepUntil(win::Now() + std::chrono::duration_cast<win::Millis>(
                                     std::chrono::duration<double>(seconds)));
}

}  // namespace vl::toolbar
