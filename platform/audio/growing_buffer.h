// Bytes that one thread keeps appending (a download) while others read them (a decoder). A read
// at a position not yet reached waits until the bytes come, the writer says there will be no
// more, the buffer is cancelled or the reader's deadline passes (on the layer clock), so a reader
// never mistakes a slow download for the end of the stream. The bytes never move under a reader:
// every read copies under the lock.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "platform/win/clock.h"

namespace vl::audio {

class GrowingBuffer {
public:
    void Append(std::string_view bytes);
    // No more bytes will come (the download ended, well or not).
    void Finish();
    // Readers give up: every read answers 0 from now on, at once.
    void Cancel();

    // Copies up to out.size() bytes from `offset`; waits while there are none there yet and more
    // may come. 0 at the end, after a cancel, or when the deadline passed first.
    std::size_t ReadAt(std::size_t offset, std::span<char> out, win::Deadline deadline);
    // Waits until at least `size` bytes are there, or none will come; answers the size then.
    std::size_t WaitForSize(std::size_t size, win::Deadline deadline) const;

    std::size_t Size() const;
    bool Finished() const;
    bool Cancelled() const;
    // A copy of everything so far.
    std::string Bytes() const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable grown_;
    std::string bytes_;
    bool finished_ = false;
    bool cancelled_ = false;
};

}  // namespace vl::audio
