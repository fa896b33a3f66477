/*
 * One mutex guards one vector, which is replaced whole and read by copy, so no caller holds a
 * reference into it.
 */
#include "aids/Linkscout/FrameList.h"

namespace vl::linkscout {

FrameList& FrameList::Process() {
    static FrameList list;
    return list;
}

void FrameList::Replace(std::vector<std::u16string> frames) {
    std::lock_guard lock(mutex_);
    frames_ = std::move(frames);
}

long FrameList::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<long>(frames_.size());
}

std::optional<std::u16string> FrameList::At(long n) const {
    std::lock_guard lock(mutex_);
    // Count locks separately, so the list may have shrunk since the caller asked.
    if (n < 0 || static_cast<std::size_t>(n) >= frames_.size()) return std::nullopt;
    return frames_[static_cast<std::size_t>(n)];
}

}  // namespace vl::linkscout
