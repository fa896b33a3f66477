// The machine model: one directory stands for the Windows machine and its user.
//
//   $VOCALINE_ROOT/registry/HKLM, registry/HKCU      registry hives
//   $VOCALINE_ROOT/user/AppData/Roaming, user/Documents, user/Music, user/Desktop
//   $VOCALINE_ROOT/Program Files                     other programs' installations
//   $VOCALINE_ROOT/program                           the installed program folder's shipped files
//   $VOCALINE_ROOT/runtime                           locks, named objects and pipes of running
//                                                    processes; the user's alone (mode 0700)
//
// The root is $VOCALINE_ROOT, else $XDG_DATA_HOME/vocaline, else ~/.local/share/vocaline.
#pragma once

#include <filesystem>
#include <string>

namespace vl::win {

enum class SpecialFolder { AppData, Documents, Music, Desktop, ProgramFiles };

class Machine {
public:
    static std::filesystem::path Root();
    // Makes `root` the machine of this process and of the processes it starts (VOCALINE_ROOT).
    static void SetRoot(const std::filesystem::path& root);

    static std::filesystem::path RegistryFolder();
    static std::filesystem::path RuntimeFolder();
    static std::filesystem::path InstalledProgramFolder();

    // The folder's path as the platform's shell answers it (created when missing).
    static std::u16string SpecialFolderPath(SpecialFolder which);

    // The folder of the running executable, unless VOCALINE_PROGRAM_FOLDER names another.
    static std::u16string ProgramFolder();

    // A short stable identity of the machine root (16 hex digits: FNV-1a 64 of the root's
    // absolute path in UTF-8). Named objects of different roots never meet.
    static std::string NamespaceId();
};

// A fresh, empty machine for the lifetime of the object (tests); the previous root comes back.
class ScopedMachineRoot {
public:
    ScopedMachineRoot();
    ~ScopedMachineRoot();
    ScopedMachineRoot(const ScopedMachineRoot&) = delete;
    ScopedMachineRoot& operator=(const ScopedMachineRoot&) = delete;
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
    std::string previousEnv_;
    bool hadEnv_ = false;
};

}  // namespace vl::win
