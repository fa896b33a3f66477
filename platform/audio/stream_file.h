// The audio library's file role: a byte stream that a sample source reads its encoded audio
// from, supplied by the program (for example over a download that is still arriving).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vl::audio {

class StreamFile {
public:
    virtual ~StreamFile() = default;
    enum class SeekFrom { Begin, Current, End };

    // Copies up to buffer.size() bytes from the position on and moves past them; 0 only at the
    // end of the stream (or when the stream gave up). May wait for bytes still to come.
    virtual std::size_t Read(std::span<char> buffer) = 0;
    // False, with the position unspecified by the caller's view, when the target is refused.
    virtual bool Seek(std::int64_t offset, SeekFrom from) = 0;
    virtual std::int64_t Tell() const = 0;
};

}  // namespace vl::audio
