// The protocol log: every exchange with the speech server, written to the file the configuration
// names (StreamingLogFile) when it names one. One log serves the whole process; every entry is
// one line of the line text file (a line break added, the file flushed), in ANSI. Entries of
// different threads may interleave line by line, never within a line. Without a log every
// call does nothing.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/clock.h"

namespace vl::speech {

class ServerProtocolLog {
public:
    // Creates (empties) the log at `path` and writes its first line. When the file cannot be
    // written nothing is logged (the line file falls back to reading it).
    static void Start(std::u16string_view path);
    // Closes and forgets the log.
    static void Stop();
    static bool IsOn();

    // One line, as it stands.
    static void Line(std::string_view ansiText);
    // The time stamp followed by the text.
    static void Stamped(std::string_view ansiText);
    // The rule of 79 underscores that opens an exchange.
    static void Rule();

    // The time stamp of a local time: hour ":" minute ":" second "::" milliseconds, in decimal
    // without leading zeros.
    static std::string TimeStamp(const win::LocalDateTime& time);
};

}  // namespace vl::speech
