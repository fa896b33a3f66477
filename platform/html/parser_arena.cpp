#include "platform/html/parser_arena.h"

#include <cstdlib>
#include <new>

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
}

GumboOptions ParserArena::Options() {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = ArenaAllocate;
    options.deallocator = ArenaFree;
    options.userdata = this;
    return options;
}

void* ParserArena::Allocate(std::size_t size) {
    const std::size_t sizeClass = size == 0 ? 0 : (size - 1) / kGranule;
    if (sizeClass >= kSmallClasses) {  // long texts and big vectors come from malloc
        auto* header = static_cast<std::size_t*>(std::malloc(2 * sizeof(std::size_t) + size));
        if (!header) throw std::bad_alloc();
        header[0] = large_.size();
        header[1] = kLargeClass;
        large_.push_back(header);
        return header + 2;
    }
    if (void* p = free_[sizeClass]) {
        free_[sizeClass] = *static_cast<void**>(p);
        return p;
    }
    auto* header =
        static_cast<std::size_t*>(Carve(sizeof(std::size_t) + (sizeClass + 1) * kGranule));
    *header = sizeClass;
    return header + 1;
}

void ParserArena::Free(void* p) {
    if (!p) return;
    const std::size_t sizeClass = SizeClassOf(p);
    if (sizeClass == kLargeClass) {
        auto* header = static_cast<std::size_t*>(p) - 2;
        large_[header[0]] = nullptr;
        std::free(header);
        return;
    }
    *static_cast<void**>(p) = free_[sizeClass];
    free_[sizeClass] = p;
}

void* ParserArena::Carve(std::size_t bytes) {
    if (std::size_t(end_ - next_) < bytes) {
        // Blocks small enough for malloc to take them from its heap, not map them afresh: the
        // pages of the last parse are used again, without faulting them in.
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
        next_ = blocks_.back().get();
        end_ = next_ + kBlockSize;
    }
    std::byte* p = next_;
    next_ += bytes;
    return p;
}

}  // namespace vl::html::detail
