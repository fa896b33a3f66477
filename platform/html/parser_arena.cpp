#include "platform/html/parser_arena.h"

#include <algorithm>
#include <bit>

#include <cstdlib>
#include <new>

#include "platform/html/page_arrays.h"

namespace vl::html::detail {
namespace {

void* ArenaAllocate(void* arena, std::size_t size) {
    return static_cast<ParserArena*>(arena)->Allocate(size);
}

void ArenaFree(void* arena, void* p) {
    static_cast<ParserArena*>(arena)->Free(p);
}

std::size_t& SizeClassOf(void* p) {
    return static_cast<std::size_t*>(p)[-1];
}

}  // namespace

ParserArena::~ParserArena() {
    for (void* p : large_)
        std::free(p);
    // Kept for the next page as its arrays are: from malloc, the freed blocks would join the top
    // of its heap, which it gives back to the system at once, and the next parse would fault
    // every one of them in again. The arrays of this page built after its parse are gathered
    // from them.
    for (void* block : blocks_)
        FreeLargeArray(block);
}

GumboOutput* ParserArena::Parse(std::string_view utf8) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = ArenaAllocate;
    options.deallocator = ArenaFree;
    options.userdata = this;
    options.max_errors = 0;  // we never look at parse errors; recording them costs memory
    return gumbo_parse_with_options(&options, utf8.data(), utf8.size());
}

void* ParserArena::Allocate(std::size_t size) {
    std::size_t sizeClass = size == 0 ? 0 : (size - 1) / kGranule;
    std::size_t classBytes = (sizeClass + 1) * kGranule;
    if (sizeClass >= kSmallClasses) {
        const int log = std::bit_width(size - 1);  // 2^log is the power of two that holds it
        sizeClass = kSmallClasses + std::size_t(std::max(log, 10) - 10);
        classBytes = std::size_t(1) << std::max(log, 10);
    }
    if (sizeClass >= kClasses) {  // long texts and big vectors come from malloc
        Grew(size);
        auto* header = static_cast<std::size_t*>(std::malloc(3 * sizeof(std::size_t) + size));
        if (!header) throw std::bad_alloc();
        header[0] = size;
        header[1] = large_.size();
        header[2] = kLargeClass;
        large_.push_back(header);
        return header + 3;
    }
    if (void* p = free_[sizeClass]) {
        free_[sizeClass] = *static_cast<void**>(p);
        return p;
    }
    auto* header = static_cast<std::size_t*>(Carve(sizeof(std::size_t) + classBytes));
    *header = sizeClass;
    return header + 1;
}

void ParserArena::Free(void* p) {
    if (!p) return;
    const std::size_t sizeClass = SizeClassOf(p);
    if (sizeClass == kLargeClass) {
        auto* header = static_cast<std::size_t*>(p) - 3;
        held_ -= header[0];
        large_[header[1]] = nullptr;
        std::free(header);
        return;
    }
    *static_cast<void**>(p) = free_[sizeClass];
    free_[sizeClass] = p;
}

void* ParserArena::Carve(std::size_t bytes) {
    if (std::size_t(end_ - next_) < bytes) {
        Grew(kBlockSize);
        if (blocks_.size() == blocks_.capacity()) blocks_.reserve(2 * blocks_.size() + 16);
        blocks_.push_back(AllocateLargeArray(kBlockSize));
        next_ = static_cast<std::byte*>(blocks_.back());
        end_ = next_ + kBlockSize;
    }
    std::byte* p = next_;
    next_ += bytes;
    return p;
}

void ParserArena::Grew(std::size_t bytes) {
    if (held_ + bytes > limit_) throw ParseTooLarge();
    held_ += bytes;
    peak_ = std::max(peak_, held_);
}

}  // namespace vl::html::detail
