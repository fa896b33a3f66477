#include "platform/html/page_arrays.h"

#include <sys/mman.h>

#include <cstdint>

namespace vl::html::detail {
namespace {

constexpr std::size_t kHugePage = 2 << 20;

std::size_t Rounded(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* AllocateLargeArray(std::size_t bytes) {
    const std::size_t size = Rounded(bytes);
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

void FreeLargeArray(void* p, std::size_t bytes) {
    munmap(p, Rounded(bytes));
}

}  // namespace vl::html::detail
