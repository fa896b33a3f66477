/*
 * Holds bytes that arrive over time, for readers that wait for them by offset. Reading removes
 * nothing, so the same range can be read again. One mutex guards the bytes and both flags, and
 * each change notifies the waiters after releasing it.
 */
#include "platform/audio/growing_buffer.h"

#include <algorithm>
#include <cstring>

namespace vl::audio {

void GrowingBuffer::Append(std::string_view bytes) {
    {
        std::lock_guard lock(mutex_);
        if (finished_) return;
        bytes_.append(bytes);
    }
    grown_.notify_all();
}

void GrowingBuffer::Finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    grown_.notify_all();
}

void GrowingBuffer::Cancel() {
    {
        std::lock_guard lock(mutex_);
        // Both flags are set: ReadAt then gives nothing even where bytes remain, while
        // WaitForSize, which tests only `finished_`, wakes too.
        cancelled_ = true;
        finished_ = true;
    }
    grown_.notify_all();
}

std::size_t GrowingBuffer::ReadAt(std::size_t offset, std::span<char> out, win::Deadline deadline) {
    if (out.empty()) return 0;
    std::unique_lock lock(mutex_);
    win::WaitUntil(grown_, lock, deadline,
                   [&] { return cancelled_ || finished_ || bytes_.size() > offset; });
    // So 0 can mean cancelled, finished or out of time. Otherwise a read may be short: with 10
    // bytes held, offset 8 and room for 4, it copies 2.
    if (cancelled_ || offset >= bytes_.size()) return 0;
    const std::size_t n = std::min(out.size(), bytes_.size() - offset);
    std::memcpy(out.data(), bytes_.data() + offset, n);
    return n;
}

std::size_t GrowingBuffer::WaitForSize(std::size_t size, win::Deadline deadline) const {
    std::unique_lock lock(mutex_);
    // The result can be below `size` after a finish or a timeout.
    win::WaitUntil(grown_, lock, deadline, [&] { return finished_ || bytes_.size() >= size; });
    return bytes_.size();
}

std::size_t GrowingBuffer::Size() const {
    std::lock_guard lock(mutex_);
    return bytes_.size();
}

bool GrowingBuffer::Finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool GrowingBuffer::Cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

std::string GrowingBuffer::Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace vl::audio
