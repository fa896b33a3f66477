#include "platform/html/page_arrays.h"

#include <sys/mman.h>

#include <cstdint>
#include <deque>

#include "platform/base/guarded.h"

namespace vl::html::detail {
namespace {

constexpr std::size_t kHugePage = 2 << 20;

// What stays mapped for the next page at most (address space; only what a page wrote is memory,
// and the kernel may take that back).
constexpr std::size_t kKeptBytes = std::size_t(2) << 30;

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

struct Region {
    void* start;
    std::size_t size;
};

// The regions the pages built so far have given back, oldest first.
struct FreedRegions {
    std::deque<Region> regions;
    std::size_t bytes = 0;
};

Guarded<FreedRegions>& Freed() {
    static auto* freed = new Guarded<FreedRegions>();  // pages may be freed as the process ends
    return *freed;
}

void* MapFresh(std::size_t size) {
    // Mapped a huge page larger, then cut to the aligned part.
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const auto aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(mapped, aligned - start);
    if (const std::size_t tail = start + kHugePage - aligned; tail > 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* p = reinterpret_cast<void*>(aligned);
    madvise(p, size, MADV_HUGEPAGE);  // a hint: without huge pages the memory is the same
    return p;
}

}  // namespace

void* AllocateLargeArray(std::size_t bytes) {
    const std::size_t size = Rounded(bytes);
    {
        // The smallest freed region that holds it, so that large ones stay for large pages.
        const auto freed = Freed().Lock();
        auto best = freed->regions.end();
        for (auto it = freed->regions.begin(); it != freed->regions.end(); ++it)
            if (it->size >= size && (best == freed->regions.end() || it->size < best->size))
                best = it;
        if (best != freed->regions.end()) {
            void* p = best->start;
            freed->bytes -= best->size;
            freed->regions.erase(best);
            return p;
        }
    }
    return MapFresh(size);
}

void FreeLargeArray(void* p, std::size_t bytes) {
    const std::size_t size = Rounded(bytes);
    // The kernel may take the pages back while they lie here; if it has not when they are used
    // again, they cost nothing, where fresh ones are faulted in and zeroed.
    madvise(p, size, MADV_FREE);
    const auto freed = Freed().Lock();
    freed->regions.push_back({p, size});
    freed->bytes += size;
    while (freed->bytes > kKeptBytes) {
        const Region oldest = freed->regions.front();
        freed->regions.pop_front();
        freed->bytes -= oldest.size;
        munmap(oldest.start, oldest.size);
    }
}

void ReleaseFreedPageMemory() {
    const auto freed = Freed().Lock();
    for (const Region& r : freed->regions)
        munmap(r.start, r.size);
    freed->regions.clear();
    freed->bytes = 0;
}

}  // namespace vl::html::detail
