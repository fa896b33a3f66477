// The memory of packets. Every packet is a block of virtual memory, because a caller that is handed
// one releases it with VirtualFree. Unmapping a block costs far more than a round trip's messages
// (every other processor running the process must drop the page from its address cache), so the
// blocks that the library releases itself (a server's reply once sent, a request once answered)
// are kept, a few small ones, and handed out again, zero-filled, for the next packets: a server
// answering requests maps and unmaps nothing. A kept block is still a live VirtualAlloc block, so
// a caller that gets it in a packet releases it as any other.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "ipc/XpBridge/DataPacket.h"
#include "platform/base/guarded.h"
#include "platform/win/virtual_memory.h"

namespace vl::xp {
namespace {

constexpr std::size_t kPageSize = 4096;
// Blocks up to a 40 KB answer's size are kept, and no more than this many bytes in all.
constexpr std::size_t kLargestKeptBlock = 16 * kPageSize;
constexpr std::size_t kMostKeptBytes = 64 * kPageSize;

struct KeptBlock {
    void* address;
    std::size_t bytes;  // whole pages
};

struct KeptBlocks {
    std::vector<KeptBlock> blocks;
    std::size_t bytes = 0;
};

Guarded<KeptBlocks>& Kept() {
    static auto* kept = new Guarded<KeptBlocks>;  // outlives exit: packets may be released late
    return *kept;
}

std::size_t WholePages(std::size_t size) {
    return (size + kPageSize - 1) / kPageSize * kPageSize;
}

// The kept block of exactly `bytes` released last (the one most likely still in the cache), or
// null.
void* TakeKept(std::size_t bytes) {
    const auto kept = Kept().Lock();
    const auto it = std::find_if(kept->blocks.rbegin(), kept->blocks.rend(),
                                 [&](const KeptBlock& block) { return block.bytes == bytes; });
    if (it == kept->blocks.rend()) return nullptr;
    void* address = it->address;
    kept->bytes -= it->bytes;
    kept->blocks.erase(std::next(it).base());
    return address;
}

// Whether the block was kept (else the caller releases it).
bool Keep(void* address, std::size_t bytes) {
    if (bytes == 0 || bytes > kLargestKeptBlock) return false;
    const auto kept = Kept().Lock();
    if (kept->bytes + bytes > kMostKeptBytes) return false;
    kept->blocks.push_back({address, bytes});
    kept->bytes += bytes;
    return true;
}

}  // namespace

_dataPacket* AllocatePacket(std::size_t size) {
    const std::size_t bytes = WholePages(size);
    if (void* reused = TakeKept(bytes)) {
        std::memset(reused, 0, size);
        return static_cast<_dataPacket*>(reused);
    }
    return static_cast<_dataPacket*>(
        win::VirtualAlloc(nullptr, bytes, win::MEM_COMMIT, win::PAGE_READWRITE));
}

void ReleasePacket(_dataPacket* packet) {
    if (!packet) return;
    // Every packet the library releases was made by AllocatePacket: its size field, which the
    // library checked or wrote, gives its block's pages.
    if (!Keep(packet, WholePages(packet->size))) win::VirtualFree(packet, 0, win::MEM_RELEASE);
}

}  // namespace vl::xp
