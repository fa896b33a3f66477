// Memory for the arrays a page grows with (its nodes, its texts, its text stream) and for the
// blocks its parser works in (parser_arena.h): a large one is mapped on its own (the largest in
// huge pages), and when the page goes its memory is kept for the next page, for a while.
//
// A megabyte page fills tens of megabytes of arrays. Fresh memory is faulted in and zeroed by the
// kernel: 4 KB at a time that costs more than all the work done in it (in a virtual machine much
// more), and even in 2 MB pages zeroing is a large part of building a big page. So the regions of
// a page that is freed stay mapped and a later page's arrays are placed in them, an array that
// no one region holds in several moved together: at most one page's worth (the most one page
// built since memory was last given back took), the rest is unmapped at once. Once no page has been
// built or freed for kPageMemoryIdle on the layer's clock, what is kept is unmapped and the
// allocator's free memory is given back to the system. Small arrays come from the usual allocator.
//
// In builds with the address sanitizer, kept regions are poisoned until a page uses them again,
// so that a view into a page that was dropped is reported where it reads.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace vl::html::detail {

inline constexpr std::size_t kLargeArrayBytes = 64 << 10;
inline constexpr std::chrono::milliseconds kPageMemoryIdle{10'000};

// At least `bytes` (>= kLargeArrayBytes) of memory aligned to a page, not initialised; throws
// std::bad_alloc when the system has none. Any thread.
void* AllocateLargeArray(std::size_t bytes);
// Gives it back, to be used again by a later page.
void FreeLargeArray(void* p);

// The pages of a large array past its first `usedBytes`, which its holder will not use, made to
// cost nothing until touched again: all of them in an array gathered from kept regions, which are
// in memory all through where a fresh array is only where touched, and in another array room of
// 4 MB and more, which an earlier page may have touched. Nothing for a small array.
void GiveBackUnused(void* array, std::size_t usedBytes);

// While one lives on a thread, the large arrays allocated on that thread count as one page's:
// all it took, what its next build asks for again, is what a later page is kept.
class PageBuild {
public:
    PageBuild();
    ~PageBuild();
    PageBuild(const PageBuild&) = delete;
    PageBuild& operator=(const PageBuild&) = delete;

    void Add(std::size_t bytes) { bytes_ += bytes; }
    std::size_t bytes() const { return bytes_; }

private:
    PageBuild* outer_;
    std::size_t bytes_ = 0;
};

// What freed pages keep for later ones, and what pages in use hold, in bytes of address space.
std::size_t KeptPageMemory();
std::size_t PageMemoryInUse();
// Gives back what is kept, as above, when no page has been built or freed for kPageMemoryIdle;
// answers whether it did. A thread of the module calls it while anything is kept.
bool GiveBackIdlePageMemory();
// Gives back what is kept now (for a measurement of the memory one page takes).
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
