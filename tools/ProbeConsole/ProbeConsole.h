// The text side of the developer probes: each is a form that also prints what it shows, one line
// at a time and flushed at once, so that a developer without a screen (and a test) can follow it,
// and takes commands on standard input, one per line:
//
//     png FILE     saves the form as it shows now as a PNG file ("Saved FILE")
//     quit         unloads the form, which ends the program (so does the end of the input)
//
// A probe adds commands of its own; an unknown command is reported on standard error.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/forms/form.h"

namespace vl::probe {

// Writes one line to standard output and flushes it; callable from any thread.
void PrintLine(std::string_view line);

// A probe's own commands: the command's first word and the rest of the line. Answers whether it
// knew the command.
using CommandHandler = std::function<bool(const std::string& command, const std::string& rest)>;

// Runs the calling thread's messages (the form's thread) until `form` is unloaded, while commands
// from standard input run on this thread one after the other.
void RunUntilUnloaded(forms::Form& form, CommandHandler handler = {});

}  // namespace vl::probe
