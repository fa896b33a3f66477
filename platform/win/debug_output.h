// The debugger output: text that a program sends for a developer to read, which nobody sees unless
// a listener is attached. Here the listeners are tests (DebugOutputCapture) and, when the
// environment variable VOCALINE_DEBUG_OUTPUT names a file ("-" for standard error), that file, to
// which every text is appended in UTF-8 as it comes.
//
// Each call is one piece of text, delivered whole and in order to every listener; pieces sent by
// several threads may interleave, call by call.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vl::win {

void OutputDebugString(std::u16string_view text);

// Records every piece of debugger output sent while it lives, from any thread of the process.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    // One entry per call, in the order the calls were made.
    std::vector<std::u16string> pieces() const;
    // Everything, joined.
    std::u16string text() const;

private:
    friend void OutputDebugString(std::u16string_view text);
    void Add(std::u16string_view text);

    mutable std::mutex mutex_;
    std::vector<std::u16string> pieces_;
};

}  // namespace vl::win
