/*
 * Hands out private anonymous mappings and notes the length of each by its base, because munmap
 * needs a length and the caller gives only an address. Both calls change the table under one mutex
 * and make the system call outside it.
 */
#include "platform/win/virtual_memory.h"

#include <sys/mman.h>

#include <mutex>
#include <unordered_map>

#include "platform/base/hresult.h"
#include "platform/win/last_error.h"

namespace vl::win {
namespace {

// The length of every live block by its base: releasing takes the address alone.
std::mutex gBlocksMutex;

std::unordered_map<void*, std::size_t>& Blocks() {
    static auto* blocks = new std::unordered_map<void*, std::size_t>;  // outlives exit
    return *blocks;
}

}  // namespace

void* VirtualAlloc(void* address, std::size_t size, std::uint32_t allocationType,
                   std::uint32_t protect) {
    // MEM_RESERVE is masked out first: 0x3000 becomes 0x1000 and passes, while MEM_RESERVE alone
    // becomes 0 and is refused.
    if (address || size == 0 || (allocationType & ~MEM_RESERVE) != MEM_COMMIT ||
        protect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard lock(gBlocksMutex);
    Blocks()[block] = size;
    return block;
}

bool VirtualFree(void* address, std::size_t size, std::uint32_t freeType) {
    if (size != 0 || freeType != MEM_RELEASE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::size_t length = 0;
    {
        std::lock_guard lock(gBlocksMutex);
        const auto it = Blocks().find(address);
        if (it == Blocks().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return false;
        }
        length = it->second;
        // The entry goes before the pages do. Once unmapped, the address may be handed to another
        // thread, whose new entry a later erase would remove.
        Blocks().erase(it);
    }
    ::munmap(address, length);
    return true;
}

}  // namespace vl::win
