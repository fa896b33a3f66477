/*
 * Resolves one root directory, caches it, and derives the registry, runtime, program and user
 * folders from it at each call, so a changed root applies from the next call on. SetRoot keeps the
 * cache and VOCALINE_ROOT in step. ScopedMachineRoot swaps in a temporary directory through
 * SetRoot, then drops the cache and restores the variable.
 */
#include "platform/win/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "platform/base/text.h"

namespace fs = std::filesystem;

namespace vl::win {
namespace {

// Guards gRoot and the changes made here to VOCALINE_ROOT. Root() locks it, so code already
// holding it must not call Root().
std::mutex gRootMutex;
std::optional<fs::path> gRoot;  // read from the environment once; SetRoot replaces it

fs::path DefaultRoot() {
    // An empty variable counts as unset. A relative path is fixed against the current directory
    // now, so a later change of directory does not move the root.
    if (const char* env = std::getenv("VOCALINE_ROOT"); env && *env) return fs::absolute(env);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "vocaline";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local/share/vocaline";
}

fs::path EnsureFolder(const fs::path& p) {
    // The error is dropped: the path is returned even when the folder could not be made.
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

}  // namespace

fs::path Machine::Root() {
    std::lock_guard lock(gRootMutex);
    if (!gRoot) gRoot = DefaultRoot();
    return *gRoot;
}

void Machine::SetRoot(const fs::path& root) {
    std::lock_guard lock(gRootMutex);
    gRoot = fs::absolute(root);
    setenv("VOCALINE_ROOT", gRoot->c_str(), 1);
}

fs::path Machine::RegistryFolder() {
    return EnsureFolder(Root() / "registry");
}
fs::path Machine::RuntimeFolder() {
    // Made for the user alone: it holds the folders of named objects and pipes, which whoever
    // could write here could move away (private_folder.h checks it before every use).
    const fs::path runtime = EnsureFolder(Root()) / "runtime";
    ::mkdir(runtime.c_str(), 0700);
    return runtime;
}
fs::path Machine::InstalledProgramFolder() {
    return EnsureFolder(Root() / "program");
}

std::u16string Machine::SpecialFolderPath(SpecialFolder which) {
    const char* relative = "user/AppData/Roaming";
    switch (which) {
        case SpecialFolder::AppData:
            relative = "user/AppData/Roaming";
            break;
        case SpecialFolder::Documents:
            relative = "user/Documents";
            break;
        case SpecialFolder::Music:
            relative = "user/Music";
            break;
        case SpecialFolder::Desktop:
            relative = "user/Desktop";
            break;
        case SpecialFolder::ProgramFiles:
            relative = "Program Files";
            break;
    }
    return text::FromUtf8(EnsureFolder(Root() / relative).string());
}

std::u16string Machine::ProgramFolder() {
    if (const char* env = std::getenv("VOCALINE_PROGRAM_FOLDER"); env && *env)
        return text::FromUtf8(fs::absolute(env).string());
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::u16string() : text::FromUtf8(exe.parent_path().string());
}

std::string Machine::NamespaceId() {
    // Normalizing gives "/a/x/../b" and "/a/b" the same identity; symbolic links are not resolved.
    const std::string root = fs::absolute(Root()).lexically_normal().string();
    std::uint64_t h = 0xcbf29ce484222325ull;
    // Bytes are taken unsigned, so those above 0x7F are not sign-extended before the XOR.
    for (unsigned char c : root) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

ScopedMachineRoot::ScopedMachineRoot() {
    // Taken before SetRoot overwrites it; hadEnv_ tells an unset variable from an empty one.
    if (const char* env = std::getenv("VOCALINE_ROOT")) {
        hadEnv_ = true;
        previousEnv_ = env;
    }
    // mkdtemp writes the final name over the X's, so it needs this writable copy.
    std::string tmpl = (fs::temp_directory_path() / "vocaline-machine-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a machine root");
    root_ = tmpl;
    Machine::SetRoot(root_);
}

ScopedMachineRoot::~ScopedMachineRoot() {
    {
        // Cache and variable change under one lock, so no Root() call in between can cache the
        // temporary root again. Nested scopes must end in reverse order, as each restores what it
        // found.
        std::lock_guard lock(gRootMutex);
        gRoot.reset();
        if (hadEnv_)
            setenv("VOCALINE_ROOT", previousEnv_.c_str(), 1);
        else
            unsetenv("VOCALINE_ROOT");
    }
    std::error_code ec;
    fs::remove_all(root_, ec);
}

}  // namespace vl::win
