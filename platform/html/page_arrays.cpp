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

// What freed pages leave for later ones: at most this much address space, and of it at most
// this much as it is (the rest the kernel may take back, and small regions beyond it go).
constexpr std::size_t kKeptBytes = std::size_t(2) << 30;
constexpr std::size_t kKeptAsItIsBytes = 128 << 20;

std::size_t Rounded(std::size_t bytes) {
    const std::size_t unit = bytes >= kHugeArrayBytes ? kHugePage : kPage;
    return (bytes + unit - 1) / unit * unit;
}

struct Region {
    void* start;
    std::size_t size;
    bool reclaimable = false;  // the kernel may have taken its pages back
};

struct PageMemory {
    std::unordered_map<void*, std::size_t> inUse;  // region sizes, by start
    std::deque<Region> freed;                      // given back, oldest first
    std::size_t freedBytes = 0;
    std::size_t freedAsItIsBytes = 0;  // of regions not reclaimable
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
    Region region{.start = nullptr, .size = size};
    if (best != memory->freed.end()) {
        region = *best;
        memory->freedBytes -= region.size;
        if (!region.reclaimable) memory->freedAsItIsBytes -= region.size;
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
    Region region{.start = p, .size = it->second};
    memory->inUse.erase(it);
    // Pages used again cost nothing, where fresh ones are faulted in and zeroed. Up to a bound
    // they are kept as they are: telling the kernel it may take them back costs a change to
    // each page's mapping (in a virtual machine, a trap each, and a flush of the TLB), which on
    // a small page would cost more than the faults it saves. Beyond it, huge regions are left
    // for the kernel to take back (one mapping each 2 MB) and small ones are unmapped.
    if (memory->freedAsItIsBytes + region.size > kKeptAsItIsBytes) {
        if (region.size < kHugeArrayBytes) {
            munmap(region.start, region.size);
            return;
        }
        madvise(region.start, region.size, MADV_FREE);
        region.reclaimable = true;
    } else {
        memory->freedAsItIsBytes += region.size;
    }
    memory->freed.push_back(region);
    memory->freedBytes += region.size;
    while (memory->freedBytes > kKeptBytes) {
        const Region oldest = memory->freed.front();
        memory->freed.pop_front();
        memory->freedBytes -= oldest.size;
        if (!oldest.reclaimable) memory->freedAsItIsBytes -= oldest.size;
        munmap(oldest.start, oldest.size);
    }
}

void ReleaseFreedPageMemory() {
    const auto memory = Memory().Lock();
    for (const Region& r : memory->freed)
        munmap(r.start, r.size);
    memory->freed.clear();
    memory->freedBytes = memory->freedAsItIsBytes = 0;
}

}  // namespace vl::html::detail
