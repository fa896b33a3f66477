// The shared memory behind every named object (mutex, file mapping, event): an owner-only file in
// a folder that only the user can enter (so that no other user can take or squat a name), in a
// namespace of the user and the machine root, that lives as long as some process holds it. When the
// last holder is gone (also by a crash), the next creator gets fresh, zeroed memory.
// docs/named-objects.md describes the names and the protocol, for peers.
//
// Within one process, every handle to one object shares one descriptor and one mapping: the
// liveness protocol uses process-owned record locks, which a second descriptor would disturb and
// which a forked child does not inherit (a child holds only what it opens itself).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/base/result.h"

namespace vl::win {

// Each kind has names of its own: a mutex and an event may carry the same name.
enum class NamedKind { Mutex, Mapping, Event };

// The folder of the named objects of the user and the machine root: <root>/runtime/objects, made
// mode 0700 when missing.
std::filesystem::path NamedObjectFolder();

// The file name in NamedObjectFolder() of the object `name` of `kind` in the current namespace:
// "vocaline-<uid>-<namespace id>-<kind>-<escaped name>". Names are case-sensitive. Fails with
// ERROR_INVALID_NAME for an empty name or one with a lone surrogate, ERROR_FILENAME_EXCED_RANGE
// for one too long for a file name.
Result<std::string, LSTATUS> NamedObjectFileName(NamedKind kind, std::u16string_view name);

// The namespace's one word that every event set changes (waits on several events sleep on it).
std::string EventGenerationFileName();

// A name as it appears in file names: UTF-8, with every byte other than ASCII letters, digits,
// "-", "." and "_" written as "%XX" (upper-case hexadecimal).
std::string EscapeObjectName(std::u16string_view name);

namespace detail {
struct NamedMemoryEntry;
}

class NamedMemory {
public:
    struct Request {
        std::string fileName;
        bool create = true;           // false: open an object that some process holds, only
        std::size_t size = 0;         // the size of a new object (not 0)
        std::size_t minimumSize = 1;  // an existing object smaller than this is refused
        // Runs on the zeroed memory of a new object before another process can open it.
        std::function<void(std::byte*)> initialise = {};
        // Runs when the process lets go of the object, before unmapping; false keeps it mapped
        // and held (a mutex that another thread of the process still owns).
        std::function<bool(std::byte*)> beforeUnmap = {};
    };

    // Creates or opens the object (created() tells which). Fails with ERROR_FILE_NOT_FOUND when
    // opening one that nobody holds.
    static Result<NamedMemory, LSTATUS> Acquire(const Request& request);

    NamedMemory(NamedMemory&& other) noexcept;
    NamedMemory& operator=(NamedMemory&& other) noexcept;
    NamedMemory(const NamedMemory&) = delete;
    NamedMemory& operator=(const NamedMemory&) = delete;
    ~NamedMemory();

    std::byte* data() const;
    std::size_t size() const;
    // Whether this handle brought the object into being (false: it existed already).
    bool created() const { return created_; }

private:
    NamedMemory(detail::NamedMemoryEntry* entry, bool created) : entry_(entry), created_(created) {}
    void Release();

    detail::NamedMemoryEntry* entry_ = nullptr;
    bool created_ = false;
};

// The platform's last error after creating or opening a named object: ERROR_ALREADY_EXISTS for
// one that existed, ERROR_SUCCESS for a new one, else the failure.
LSTATUS LastErrorOf(const Result<NamedMemory, LSTATUS>& acquired);

}  // namespace vl::win
