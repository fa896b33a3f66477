// The memory gumbo parses a page in: one arena per parse, dropped whole when our tree is built.
//
// The parser makes many small blocks (a node, a vector of one child, a few bytes of text) and
// frees many of them again as it goes (token buffers, vectors that grew). From malloc each costs
// a chunk header and a round trip through the allocator's bins, and the whole tree must then be
// walked to free it node by node. From the arena a block is a pointer bump or a pop from a free
// list of its size, and the tree is freed with the arena's blocks, without a walk.
//
// The arena also bounds what one parse may take: past its limit an allocation throws
// ParseTooLarge, which leaves the parser (gumbo keeps nothing but what the arena holds, freed
// with it).
//
// Single-threaded: the arena belongs to one parse on one thread.
#pragma once

#include <gumbo.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace vl::html::detail {

struct ParseTooLarge {};

class ParserArena {
public:
    // `limit`: the most bytes it hands out at once.
    explicit ParserArena(std::size_t limit = ~std::size_t(0)) : limit_(limit) {}
    ParserArena(const ParserArena&) = delete;
    ParserArena& operator=(const ParserArena&) = delete;
    ~ParserArena();

    // The page parsed into this arena (its tree valid while the arena lives); throws
    // ParseTooLarge past the limit.
    GumboOutput* Parse(std::string_view utf8);

    void* Allocate(std::size_t size);
    void Free(void* p);

    // The most it held at once: its blocks and the large blocks not yet freed.
    std::size_t peakBytes() const { return peak_; }

private:
    // Before each block, its size class; before a large block (from malloc), also its size and its
    // index in large_.
    static constexpr std::size_t kGranule = 8;  // the parser keeps nothing wider than a pointer
    static constexpr std::size_t kSmallClasses = 64;  // blocks up to 512 bytes, by 8 bytes
    // Then blocks up to 32 KB, by powers of two: the vectors and text buffers that grew. The
    // parser doubles them, so a block of one size is soon wanted again; and a page parsed without
    // malloc does not pay for what other code left in malloc's bins.
    static constexpr std::size_t kMediumClasses = 6;
    static constexpr std::size_t kClasses = kSmallClasses + kMediumClasses;
    static constexpr std::size_t kLargeClass = ~std::size_t(0);
    // From the page memory (page_arrays.h), which keeps the blocks of one parse for the next:
    // large enough that a big page takes few of them; a small page touches only what it uses.
    static constexpr std::size_t kBlockSize = 1 << 20;

    void* Carve(std::size_t bytes);
    void Grew(std::size_t bytes);

    std::array<void*, kClasses> free_{};  // per size class: the last block freed
    std::vector<void*> blocks_;
    std::vector<void*> large_;  // blocks from malloc not yet freed (null once freed)
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    const std::size_t limit_;
    std::size_t held_ = 0;
    std::size_t peak_ = 0;
};

}  // namespace vl::html::detail
