// The frame addresses of the last getUrl, shared by every URL finder control of the process.
// Each getUrl replaces them, so they always describe the latest call (none when it found none).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vl::linkscout {

class FrameList {
public:
    static FrameList& Process();

    void Replace(std::vector<std::u16string> frames);
    long Count() const;
    // Entry n from 0; nothing outside 0 to Count() - 1.
    std::optional<std::u16string> At(long n) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::u16string> frames_;
};

}  // namespace vl::linkscout
