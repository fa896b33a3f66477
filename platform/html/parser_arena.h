// The memory gumbo parses a page in: one arena per parse, dropped whole when our tree is built.
//
// The parser makes many small blocks (a node, a vector of one child, a few bytes of text) and
// frees many of them again as it goes (token buffers, vectors that grew). From malloc each costs
// a chunk header and a round trip through the allocator's bins, and the whole tree must then be
// walked to free it node by node. From the arena a block is a pointer bump or a pop from a free
// list of its size, and the tree is freed with the arena's blocks, without a walk.
//
// Single-threaded: the arena belongs to one parse on one thread.
#pragma once

#include <gumbo.h>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace vl::html::detail {

class ParserArena {
public:
    ParserArena() = default;
    ParserArena(const ParserArena&) = delete;
    ParserArena& operator=(const ParserArena&) = delete;
    ~ParserArena();

    // Parser options that allocate from this arena.
    GumboOptions Options();

    void* Allocate(std::size_t size);
    void Free(void* p);

private:
    // Before each block, its size class; before a large block, also its index in large_.
    static constexpr std::size_t kGranule = 8;  // the parser keeps nothing wider than a pointer
    static constexpr std::size_t kSmallClasses = 64;  // blocks up to 512 bytes, by 8 bytes
    static constexpr std::size_t kLargeClass = ~std::size_t(0);
    static constexpr std::size_t kBlockSize = 64 * 1024 - 64;  // with malloc's header, 64 KB

    void* Carve(std::size_t bytes);

    std::array<void*, kSmallClasses> free_{};  // per size class: the last block freed
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::vector<void*> large_;  // blocks from malloc not yet freed (null once freed)
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
};

}  // namespace vl::html::detail
