// BridgeLog: where the bridge's own lines go (refused and closed connections, dropped messages, a
// port that cannot be listened on). Each line goes to its owner's log (the program's logging
// procedure, which tests read) and to the debugger output (platform/win/debug_output.h), where
// the program's components write what a person looking into a problem reads: the shipped
// program's logging procedure keeps nothing.
//
// A flood of connections would write a line each, so the lines are bounded: kBurst may come at
// once, then one each kRefill on the layer's clock. The lines left out are counted, and the count
// goes out as a line of its own before the next line that is written.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/win/clock.h"

namespace vl::app::firefox {

class BridgeLog {
public:
    static constexpr int kBurst = 20;
    static constexpr std::chrono::seconds kRefill{10};

    // The owner's log; may be empty.
    std::function<void(std::u16string_view line)> sink;

    void Write(std::u16string_view line);
    // The lines left out since the last one written.
    std::size_t LeftOut() const { return leftOut_; }

private:
    void Emit(std::u16string_view line) const;

    int allowed_ = kBurst;       // lines that may go out now
    win::TimePoint refilled_{};  // when allowed_ was last raised (or found full)
    bool started_ = false;
    std::size_t leftOut_ = 0;
};

}  // namespace vl::app::firefox
