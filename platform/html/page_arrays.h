// Memory for the arrays a page grows with (its nodes, its texts, its text stream): a large one is
// mapped on its own and the kernel asked to back it with huge pages.
//
// A page is built into fresh memory each time, and a megabyte page fills tens of megabytes of
// arrays. Faulted in 4 KB at a time that costs more than all the work done in them (in a virtual
// machine much more); in 2 MB pages it costs a few hundred faults. Small arrays come from the
// usual allocator, where a huge page would be mostly empty.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace vl::html::detail {

inline constexpr std::size_t kLargeArrayBytes = 4 << 20;

// At least `bytes` (>= kLargeArrayBytes) of zeroed memory aligned to a huge page; throws
// std::bad_alloc when the system has none.
void* AllocateLargeArray(std::size_t bytes);
void FreeLargeArray(void* p, std::size_t bytes);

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
