#include "platform/html/page_arrays.h"

#include <malloc.h>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/base/check.h"
#include "platform/win/clock.h"

namespace vl::html::detail {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHugePage = 2 << 20;
// From this size an array is mapped in huge pages (a smaller one would leave most of its one
// huge page empty).
constexpr std::size_t kHugeArrayBytes = 4 << 20;
// From this size the allocator maps a buffer on its own: a page of text and more.
constexpr int kOwnMappingBytes = 1 << 20;
// The least that is moved from one kept region into an array gathered from several: each such
// piece is a mapping of its own in the system, of which a process may have only so many.
constexpr std::size_t kLeastGathered = 1 << 20;
// How often the keeper looks at the clock while something is kept: the layer's clock may be a
// test's, which moves without waking anyone.
constexpr std::chrono::seconds kKeeperLook{1};

std::size_t Rounded(std::size_t bytes) {
    const std::size_t unit = bytes >= kHugeArrayBytes ? kHugePage : kPage;
    return (bytes + unit - 1) / unit * unit;
}

// A run of address space within one mapping of the system's: what can be moved as one.
struct Region {
    void* start;
    std::size_t size;
};

// The regions an array in use is made of, in address order: one, unless it was gathered from
// several kept ones.
using Pieces = std::vector<Region>;

struct PageMemory {
    std::mutex mutex;
    std::condition_variable used;  // something was freed after a give-back, or the process ends
    std::unordered_map<void*, Pieces> inUse;  // by start
    std::size_t inUseBytes = 0;
    std::deque<Region> kept;  // freed regions kept for the next page, oldest first
    std::size_t keptBytes = 0;
    // The most one page took since memory was last given back: what is kept for the next one.
    std::size_t pageWorth = 0;
    // Something was freed since memory was last given back (the allocator's too, perhaps).
    bool freedSince = false;
    win::TimePoint lastUse{};
    bool keeperStarted = false;
    bool ending = false;
};

PageMemory& Memory() {
    static auto* memory = new PageMemory();  // pages may be freed as the process ends
    return *memory;
}

thread_local PageBuild* tBuilding = nullptr;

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

// A kept region is poisoned, so its shadow is cleared before the address space goes back.
void Unmap(const Region& r) {
    ASAN_UNPOISON_MEMORY_REGION(r.start, r.size);
    munmap(r.start, r.size);
}

// No wake for the keeper: it looks at the clock every kKeeperLook while anything is kept, and a
// wake on every array of every page would cost each a round through the scheduler.
void Touched(PageMemory& memory) {
    memory.lastUse = win::Now();
}

// Unmaps what is kept; the caller holds the mutex.
void UnmapKept(PageMemory& memory) {
    for (const Region& r : memory.kept)
        Unmap(r);
    memory.kept.clear();
    memory.keptBytes = 0;
}

// Waits for idle periods and gives memory back after each; ends with the process.
class Keeper {
public:
    Keeper() : process_(getpid()), thread_([] { Run(); }) {}
    ~Keeper() {
        if (getpid() != process_) {  // a forked child that ends: the thread is its parent's
            thread_.detach();
            return;
        }
        {
            std::lock_guard lock(Memory().mutex);
            Memory().ending = true;
        }
        Memory().used.notify_all();
        thread_.join();
    }
    Keeper(const Keeper&) = delete;
    Keeper& operator=(const Keeper&) = delete;

private:
    static void Run() {
        PageMemory& memory = Memory();
        std::unique_lock lock(memory.mutex);
        while (!memory.ending) {
            if (!memory.freedSince) {
                memory.used.wait(lock, [&] { return memory.ending || memory.freedSince; });
                continue;
            }
            memory.used.wait_for(lock, kKeeperLook);
            lock.unlock();
            GiveBackIdlePageMemory();
            lock.lock();
        }
    }

    const pid_t process_;
    std::thread thread_;
};

void StartKeeper(PageMemory& memory) {
    if (memory.keeperStarted) return;
    memory.keeperStarted = true;
    static Keeper keeper;  // the caller holds the mutex, which the keeper takes only once it runs
    // A page's big buffers outside this memory (its fetched text, the copies made of it) are
    // mapped on their own and so go back to the system when freed. Left to itself the allocator
    // raises that threshold to the largest such buffer freed, and then keeps them in the heaps
    // of the threads that made them, whose free top malloc_trim does not give back. The price is
    // that such a buffer is faulted in afresh whenever one is made (a word list of 160,000 words
    // spends a tenth of its time so); a higher threshold saves that only with a trim threshold
    // as high, which lets every thread's heap keep that much at its top for good.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

// An array no kept region holds is mapped fresh, and kept regions, the most recently freed
// first, are moved into it from its start: the system moves their pages as they are, where the
// fresh ones would be faulted in and zeroed, so that every kept byte serves the next page whatever
// the sizes of its arrays. The pieces the array is then made of; the caller holds the mutex.
Pieces Gather(PageMemory& memory, std::byte* start, std::size_t size) {
    Pieces pieces;
    std::size_t filled = 0;
    while (size - filled >= kLeastGathered) {
        auto from = std::find_if(memory.kept.rbegin(), memory.kept.rend(),
                                 [](const Region& r) { return r.size >= kLeastGathered; });
        if (from == memory.kept.rend()) break;
        auto* source = static_cast<std::byte*>(from->start);
        std::size_t moved = std::min(from->size, size - filled);
        // What would stay behind too small to be gathered again goes back to the system.
        const bool whole = from->size - moved < kLeastGathered;
        memory.keptBytes -= whole ? from->size : moved;
        if (whole) {
            if (from->size > moved) Unmap({source + moved, from->size - moved});
            memory.kept.erase(std::next(from).base());
        } else {
            *from = {source + moved, from->size - moved};
        }
        ASAN_UNPOISON_MEMORY_REGION(source, moved);
        if (mremap(source, moved, moved, MREMAP_MAYMOVE | MREMAP_FIXED, start + filled) ==
            MAP_FAILED) {
            munmap(source, moved);  // the fresh mapping stays in its place
            continue;
        }
        pieces.push_back({start + filled, moved});
        filled += moved;
    }
    if (filled < size) pieces.push_back({start + filled, size - filled});
    return pieces;
}

}  // namespace

PageBuild::PageBuild() : outer_(tBuilding) {
    tBuilding = this;
}

PageBuild::~PageBuild() {
    tBuilding = outer_;
    if (outer_) {
        outer_->Add(bytes_);
        return;
    }
    PageMemory& memory = Memory();
    std::lock_guard lock(memory.mutex);
    memory.pageWorth = std::max(memory.pageWorth, bytes_);
}

void* AllocateLargeArray(std::size_t bytes) {
    const std::size_t size = Rounded(bytes);
    PageMemory& memory = Memory();
    std::unique_lock lock(memory.mutex);
    Touched(memory);
    // The smallest kept region that holds it, if not much larger: large ones stay for large
    // arrays.
    auto best = memory.kept.end();
    for (auto it = memory.kept.begin(); it != memory.kept.end(); ++it)
        if (it->size >= size && it->size <= 2 * size + kHugePage &&
            (best == memory.kept.end() || it->size < best->size))
            best = it;
    Pieces pieces;
    if (best != memory.kept.end()) {
        pieces.push_back(*best);
        memory.keptBytes -= best->size;
        memory.kept.erase(best);
        ASAN_UNPOISON_MEMORY_REGION(pieces[0].start, pieces[0].size);
    } else {
        lock.unlock();  // mapping takes the kernel's time, not the others'
        void* fresh = MapFresh(size);
        lock.lock();
        // A small page's arrays, mostly room it never touches, cost less fresh than moved.
        if (size >= kHugeArrayBytes)
            pieces = Gather(memory, static_cast<std::byte*>(fresh), size);
        else
            pieces.push_back({fresh, size});
    }
    void* const start = pieces[0].start;
    std::size_t taken = 0;
    for (const Region& piece : pieces)
        taken += piece.size;
    memory.inUse.emplace(start, std::move(pieces));
    memory.inUseBytes += taken;
    if (tBuilding) tBuilding->Add(taken);
    return start;
}

void FreeLargeArray(void* p) {
    PageMemory& memory = Memory();
    std::lock_guard lock(memory.mutex);
    const auto it = memory.inUse.find(p);
    VL_CHECK(it != memory.inUse.end(), "a page array freed that was not allocated");
    const Pieces pieces = std::move(it->second);
    memory.inUse.erase(it);
    for (const Region& piece : pieces)
        memory.inUseBytes -= piece.size;
    if (!memory.freedSince) {
        memory.freedSince = true;
        memory.used.notify_all();  // the keeper waits for this without a time-out
    }
    Touched(memory);
    StartKeeper(memory);
    // Pages used again cost nothing, where fresh ones are faulted in and zeroed; but no more is
    // kept than one page takes, the most recently freed first. A page being built counts
    // already: the parser's blocks, freed before the page is done, are used again for its
    // arrays.
    const std::size_t bound = std::max(memory.pageWorth, tBuilding ? tBuilding->bytes() : 0);
    for (const Region& piece : pieces) {
        // The fresh end of a gathered array is too small to be gathered again.
        if (piece.size > bound || (pieces.size() > 1 && piece.size < kLeastGathered)) {
            munmap(piece.start, piece.size);
            continue;
        }
        ASAN_POISON_MEMORY_REGION(piece.start, piece.size);
        memory.kept.push_back(piece);
        memory.keptBytes += piece.size;
    }
    while (memory.keptBytes > bound) {
        const Region oldest = memory.kept.front();
        memory.kept.pop_front();
        memory.keptBytes -= oldest.size;
        Unmap(oldest);
    }
}

void GiveBackUnused(void* array, std::size_t usedBytes) {
    PageMemory& memory = Memory();
    std::lock_guard lock(memory.mutex);
    const auto it = memory.inUse.find(array);
    if (it == memory.inUse.end()) return;
    const Region& last = it->second.back();
    const auto start =
        (reinterpret_cast<std::uintptr_t>(array) + usedBytes + kPage - 1) / kPage * kPage;
    const auto end = reinterpret_cast<std::uintptr_t>(last.start) + last.size;
    // A gathered array is in memory where it was not touched. Another was touched by an earlier
    // page perhaps: a little room is left, which a page of another size soon touches again.
    if (end <= start || (it->second.size() < 2 && end - start < kHugeArrayBytes)) return;
    madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

std::size_t KeptPageMemory() {
    std::lock_guard lock(Memory().mutex);
    return Memory().keptBytes;
}

std::size_t PageMemoryInUse() {
    std::lock_guard lock(Memory().mutex);
    return Memory().inUseBytes;
}

bool GiveBackIdlePageMemory() {
    PageMemory& memory = Memory();
    std::lock_guard lock(memory.mutex);
    if (!memory.freedSince) return false;
    const win::TimePoint now = win::Now();
    if (now < memory.lastUse) memory.lastUse = now;  // another clock: the wait starts anew
    if (now - memory.lastUse < kPageMemoryIdle) return false;
    UnmapKept(memory);
    memory.pageWorth = 0;
    memory.freedSince = false;
    // The small parts of pages went back to the allocator, which keeps what it has for the
    // process: the pages of it that are free go back to the system. Under the lock, so that
    // whoever asks what is kept asks after it.
    malloc_trim(0);
    return true;
}

void ReleaseFreedPageMemory() {
    std::lock_guard lock(Memory().mutex);
    UnmapKept(Memory());
}

}  // namespace vl::html::detail
