// The text side of the developer probes: each is a form that also prints what it shows, one line
// at a time and flushed at once, so that a developer without a screen (and a test) can follow it,
// and takes commands on standard input, one per line:
//
//     png FILE     saves the form as it shows now as a PNG file ("Saved FILE")
//     quit         unloads the form, which ends the program (so does the end of the input)
//
// A probe adds commands of its own. A command that is not one of them, or whose arguments it
// refuses, is reported on standard error ("unknown command: jump; the commands: png, quit, ...",
// "rate: takes a whole number from 0 to 100, not 500") and the probe goes on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/forms/form.h"

namespace vl::probe {

// Writes one line to standard output and flushes it; callable from any thread.
void PrintLine(std::string_view line);

// Why a command refused its arguments: the bad argument and what is allowed. Nullopt when it ran.
using Refusal = std::optional<std::string>;

// A probe's own command: its first word, and what it does with the rest of the line.
struct Command {
    std::string name;
    std::function<Refusal(const std::string& rest)> run;
};

// Runs the calling thread's messages (the form's thread) until `form` is unloaded, while commands
// from standard input run on this thread one after the other.
void RunUntilUnloaded(forms::Form& form, std::vector<Command> commands = {});

// The number that `text` is, alone, from `least` to `most`; else the refusal, which names `what`
// ("milliseconds") and the range.
Result<int, std::string> WholeNumber(std::string_view text, int least, int most,
                                     std::string_view what);

// The longest `wait MS` a probe takes: an hour.
inline constexpr int kLongestWaitMs = 3'600'000;

// `wait MS`: lets the form's thread run (its messages, its timers) for MS milliseconds of the
// layer's clock.
Refusal Wait(const std::string& milliseconds);

// A command that takes nothing after its name.
Refusal NoArgument(const std::string& rest);

// "a, b or c", for what a command allows.
std::string OneOf(const std::vector<std::string>& allowed);

}  // namespace vl::probe
