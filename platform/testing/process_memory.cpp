/*
 * Picks labelled figures out of the text of a process's status file and turns kilobytes into
 * bytes; unless both are found, the caller gets nullopt rather than half an answer.
 */
#include "platform/testing/process_memory.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vl::testing {
namespace {

// "VmRSS:     1234 kB" -> bytes.
std::optional<std::size_t> KilobytesField(const std::string& status, const std::string& name) {
    const auto at = status.find("\n" + name + ":");
    if (at == std::string::npos) return std::nullopt;
    // Skips the newline, the name and the colon, 7 characters for VmRSS; the extraction then stops
    // before the unit.
    std::istringstream line(status.substr(at + name.size() + 2));
    std::size_t kilobytes = 0;
    if (!(line >> kilobytes)) return std::nullopt;
    return kilobytes * 1024;
}

}  // namespace

std::optional<ProcessMemory> ReadProcessMemory(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    if (!in) return std::nullopt;
    std::ostringstream text;
    // The added newline lets a field on the first line match too, as the search wants one before
    // the name.
    text << "\n" << in.rdbuf();
    const std::string status = text.str();
    const auto resident = KilobytesField(status, "VmRSS");
    const auto peak = KilobytesField(status, "VmHWM");
    if (!resident || !peak) return std::nullopt;
    return ProcessMemory{*resident, *peak};
}

std::optional<ProcessMemory> ReadOwnMemory() {
    return ReadProcessMemory(getpid());
}

bool ResetOwnPeakMemory() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    // A write the kernel refuses shows in the stream's state only once the buffer goes out.
    out.flush();
    return bool(out);
}

}  // namespace vl::testing
