/*
 * Spends one unit of an allowance per line and refills it from elapsed time, so a flood is cut
 * down to a count that goes out later.
 */
#include "app/firefox/BridgeLog.h"

#include <algorithm>
#include <string>

#include "platform/base/text.h"
#include "platform/win/debug_output.h"

namespace vl::app::firefox {

void BridgeLog::Write(std::u16string_view line) {
    const win::TimePoint now = win::Now();
    if (!started_ || allowed_ == kBurst) {
        started_ = true;
        refilled_ = now;
    } else if (const auto gained = (now - refilled_) / kRefill; gained > 0) {
        allowed_ = static_cast<int>(std::min<long long>(kBurst, allowed_ + gained));
        // Moves on by whole steps, not to now, so the remainder counts later: after 25 s two lines
        // are gained and 5 s stay.
        refilled_ += gained * kRefill;
    }
    if (allowed_ == 0) {
        ++leftOut_;
        return;
    }
    --allowed_;
    if (leftOut_ > 0) {
        Emit(u"Firefox bridge: " + text::FromAnsi(std::to_string(leftOut_)) +
             u" lines were left out of the log");
        leftOut_ = 0;
    }
    Emit(line);
}

void BridgeLog::Emit(std::u16string_view line) const {
    if (sink) sink(line);
    win::OutputDebugString(std::u16string(line) + u"\n");
}

}  // namespace vl::app::firefox
