// Memory for the arrays a page grows with (its nodes, its texts, its text stream): a large one is
// mapped on its own and the kernel asked to back it with huge pages, and when the page goes its
// memory is kept for the next page.
//
// A megabyte page fills tens of megabytes of arrays. Fresh memory is faulted in and zeroed by the
// kernel: 4 KB at a time that costs more than all the work done in it (in a virtual machine much
// more); in 2 MB pages it costs a few hundred faults, but zeroing them is still a large part of
// building a big page. So the regions of a page that is freed stay mapped (the kernel told that
// it may take their pages whenever it needs memory) and the next page's arrays are placed in
// them; only regions beyond a bound of address space are unmapped. Small arrays come from the
// usual allocator, where a huge page would be mostly empty.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace vl::html::detail {

inline constexpr std::size_t kLargeArrayBytes = 4 << 20;

// At least `bytes` (>= kLargeArrayBytes) of memory aligned to a huge page, not initialised;
// throws std::bad_alloc when the system has none. Any thread.
void* AllocateLargeArray(std::size_t bytes);
// Gives it back, to be used again by a later page.
void FreeLargeArray(void* p, std::size_t bytes);
// Unmaps what freed pages left for later ones (for a measurement of the memory a page takes).
void ReleaseFreedPageMemory();

template <typename T>
struct PageArrayAllocator {
    using value_type = T;

    PageArrayAllocator() = default;
    template <typename U>
    PageArrayAllocator(const PageArrayAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) < kLargeArrayBytes) return std::allocator<T>().allocate(n);
        return static_cast<T*>(AllocateLargeArray(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < kLargeArrayBytes)
            std::allocator<T>().deallocate(p, n);
        else
            FreeLargeArray(p, n * sizeof(T));
    }
    template <typename U>
    bool operator==(const PageArrayAllocator<U>&) const {
        return true;
    }
};

template <typename T>
using PageArray = std::vector<T, PageArrayAllocator<T>>;

}  // namespace vl::html::detail
