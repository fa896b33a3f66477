// Memory for the arrays a page grows with (its nodes, its texts, its text stream): a large one is
// mapped on its own (the largest in huge pages), and when the page goes its memory is kept for
// the next page.
//
// A megabyte page fills tens of megabytes of arrays. Fresh memory is faulted in and zeroed by the
// kernel: 4 KB at a time that costs more than all the work done in it (in a virtual machine much
// more), and even in 2 MB pages zeroing is a large part of building a big page. So the regions of
// a page that is freed stay mapped and a later page's arrays are placed in them: up to a bound as
// they are, beyond it with the kernel told that it may take their pages back whenever it needs
// memory. Small arrays come from the usual allocator.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vl::html::detail {

inline constexpr std::size_t kLargeArrayBytes = 64 << 10;

// At least `bytes` (>= kLargeArrayBytes) of memory aligned to a page, not initialised; throws
// std::bad_alloc when the system has none. Any thread.
void* AllocateLargeArray(std::size_t bytes);
// Gives it back, to be used again by a later page.
void FreeLargeArray(void* p);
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
            FreeLargeArray(p);
    }
    template <typename U>
    bool operator==(const PageArrayAllocator<U>&) const {
        return true;
    }
};

template <typename T>
using PageArray = std::vector<T, PageArrayAllocator<T>>;

// A block of `size` T from the same memory, its contents not initialised (T is a plain value).
template <typename T>
class PageBlock {
public:
    explicit PageBlock(std::size_t size)
        : data_(PageArrayAllocator<T>().allocate(size)), size_(size) {}
    PageBlock(PageBlock&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(other.size_) {}
    PageBlock& operator=(PageBlock&&) = delete;
    ~PageBlock() {
        if (data_) PageArrayAllocator<T>().deallocate(data_, size_);
    }

    T* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    T* data_;
    std::size_t size_;
};

}  // namespace vl::html::detail
