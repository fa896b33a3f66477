#include "platform/html/page_arrays.h"

#include <sys/mman.h>

#include <cstdint>
#include <deque>
#include <unordered_map>

#include "platform/base/check.h"
#include "platform/base/guarded.h"

namespace vl::html::detail {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = 2 << 20;
// From this size an array is mapped in huge pages (a smaller one would leave most of its one
// huge page empty).
constexpr std::size_t kHugeArrayBytes = 4 << 20;

// What stays mapped for later pages at most (address space; only what a page wrote is memory,
// and the kernel may take that back).
constexpr std::size_t kKeptBytes = std::size_t(2) << 30;
constexpr std::size_t kKeptSmallBytes = 64 << 20;

std::size_t Rounded(std::size_t bytes) {
    const std::size_t unit = bytes >= kHugeArrayBytes ? kHugePage : kPage;
    return (bytes + unit - 1) / unit * unit;
}

struct Region {
    void* start;
    std::size_t size;
};

struct PageMemory {
    std::unordered_map<void*, std::size_t> inUse;  // region sizes, by start
    std::deque<Region> freed;                      // given back, oldest first
    std::size_t freedBytes = 0;
    std::size_t freedSmallBytes = 0;  // of regions not in huge pages, which stay resident
};

Guarded<PageMemory>& Memory() {
    static auto* memory = new Guarded<PageMemory>();  // pages may be freed as the process ends
    return *memory;
}

void* MapFresh(std::size_t size) {
    if (size < kHugeArrayBytes) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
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
    const auto memory = Memory().Lock();
    // The smallest freed region that holds it, if not much larger: large ones stay for large
    // pages.
    auto best = memory->freed.end();
    for (auto it = memory->freed.begin(); it != memory->freed.end(); ++it)
        if (it->size >= size && it->size <= 2 * size + kHugePage &&
            (best == memory->freed.end() || it->size < best->size))
            best = it;
    Region region{nullptr, size};
    if (best != memory->freed.end()) {
        region = *best;
        memory->freedBytes -= best->size;
        memory->freedSmallBytes -= best->size < kHugeArrayBytes ? best->size : 0;
        memory->freed.erase(best);
    } else {
        region.start = MapFresh(size);
    }
    memory->inUse.emplace(region.start, region.size);
    return region.start;
}

void FreeLargeArray(void* p) {
    const auto memory = Memory().Lock();
    const auto it = memory->inUse.find(p);
    VL_CHECK(it != memory->inUse.end(), "a page array freed that was not allocated");
    const Region region{p, it->second};
    memory->inUse.erase(it);
    // Pages used again cost nothing, where fresh ones are faulted in and zeroed. The kernel may
    // take back huge pages while they lie here (it marks one used again once, where it would
    // mark each small page: in a virtual machine, a trap each); small regions are few and kept.
    const bool huge = region.size >= kHugeArrayBytes;
    if (huge) madvise(region.start, region.size, MADV_FREE);
    memory->freed.push_back(region);
    memory->freedBytes += region.size;
    memory->freedSmallBytes += huge ? 0 : region.size;
    while (memory->freedBytes > kKeptBytes || memory->freedSmallBytes > kKeptSmallBytes) {
        const Region oldest = memory->freed.front();
        memory->freed.pop_front();
        memory->freedBytes -= oldest.size;
        memory->freedSmallBytes -= oldest.size < kHugeArrayBytes ? oldest.size : 0;
        munmap(oldest.start, oldest.size);
    }
}

void ReleaseFreedPageMemory() {
    const auto memory = Memory().Lock();
    for (const Region& r : memory->freed)
        munmap(r.start, r.size);
    memory->freed.clear();
    memory->freedBytes = memory->freedSmallBytes = 0;
}

}  // namespace vl::html::detail
