// The main form's busy wait. It blocks the user-interface thread on purpose: no timer, event or
// callback of the program runs until it ends. The deadline is taken on the monotonic clock, so a
// wait that spans midnight (where a seconds-since-midnight timer starts again at 0) still ends.
#include <chrono>

#include "app/mainform/frmMainAct.h"
#include "platform/win/clock.h"

namespace vl::app {

void frmMainAct::Pause(float NbSec) {
    const auto deadline =
        win::Now() + std::chrono::duration_cast<win::Millis>(std::chrono::duration<float>(NbSec));
    // A virtual clock jumps to the deadline; the real clock is read until it gets there.
    while (win::Now() < deadline)
        win::CurrentClock().SkipIdleTimeTo(deadline);
}

}  // namespace vl::app
