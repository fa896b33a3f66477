// Window handles: drawn from one counter that every process of the machine root shares (a named
// mapping), so that a handle means one window across processes, and so that a destroyed window's
// handle comes back only after the counter has gone round.
#include <unistd.h>

#include <atomic>
#include <optional>

#include "platform/win/file_mapping.h"
#include "platform/win/machine.h"
#include "platform/win/window_table.h"

namespace vl::win::detail {
namespace {

constexpr HWND kFirstHandle = 0x00020000;
// Even handles from kFirstHandle up to just below 0x80000000.
constexpr std::uint32_t kHandleCount = (0x80000000u - kFirstHandle) / 2;

struct SharedCounter {
    std::string namespaceId;
    pid_t pid = 0;  // a forked child takes its own hold on the mapping
    std::optional<FileMapping> mapping;
    std::uint32_t local = 0;  // when no mapping can be had
};

std::uint32_t NextNumber() {
    static SharedCounter counter;  // guarded by the window system's lock
    const auto id = Machine::NamespaceId();
    if (counter.namespaceId != id || counter.pid != ::getpid()) {
        counter.mapping.reset();
        counter.mapping = FileMapping::Create(u"VocalineWindowHandles", sizeof(std::uint32_t));
        counter.namespaceId = id;
        counter.pid = ::getpid();
    }
    if (!counter.mapping) return counter.local++;
    auto* word = reinterpret_cast<std::uint32_t*>(counter.mapping->Data());
    return std::atomic_ref<std::uint32_t>(*word).fetch_add(1);
}

}  // namespace

HWND AllocateHandleLocked() {
    for (;;) {
        const HWND handle = kFirstHandle + 2 * (NextNumber() % kHandleCount);
        if (!FindLocked(handle)) return handle;
    }
}

}  // namespace vl::win::detail
