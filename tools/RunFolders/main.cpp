// vlfolders: the folders of a run of scripts/run, checked and made as win/checked_folder.h says,
// for the scripts, which cannot open a folder relative to another or refuse a link at each step.
// It is the build's own (scripts/run builds it first, scripts/run-common.bash).
//
//   vlfolders check-root ROOT           the machine root ROOT and the folders above it
//   vlfolders root ROOT                 the same, each missing folder made as it is reached; then
//                                       prints the root's DEVICE:INODE, by which the script makes
//                                       sure that the folder it holds is the one checked
//   vlfolders check-output OPTION FILE...  the folders above each file FILE (given for OPTION)
//   vlfolders output OPTION FILE...        the same, made; then what an earlier run left under
//                                          FILE's name goes, so that a run that fails leaves none
//   vlfolders check-awaited OPTION FILE  the folders above FILE (given for OPTION), a file the
//                                       run waits for and obeys once another program makes it,
//                                       checked as an output's; and its folder, when there, as
//                                       one that holds a file the run obeys (no other user may
//                                       put a file of theirs or rename one of the user's there)
//   vlfolders read OPTION FILE          FILE (given for OPTION), a file the run obeys, printed
//                                       once it is checked: read from what was checked, so that
//                                       what the run obeys is what the user wrote
//   vlfolders check-build BUILD [COMMAND ARGUMENTS...]
//                                       the build BUILD, the folders above it and all it holds
//                                       (win/checked_tree.h): what a run runs and obeys, and what
//                                       the build tool reads; then the command after it, if any
//                                       (one process for both: a sanitized build's process costs
//                                       a tenth of a second)
//
// It loads nothing of the build it checks: the layer's files it needs are compiled into it.
// ROOT and FILE's folder are resolved paths. A refusal says why on standard error and ends with
// status 2, the build's with status 3; nothing else but a wrong call ends otherwise than 0.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win/checked_folder.h"
#include "platform/win/checked_tree.h"

namespace {

namespace fs = std::filesystem;
using vl::win::FolderCheck;
using vl::win::FolderRole;
using vl::win::MissingFolders;

constexpr int kRefused = 2;
constexpr int kBuildRefused = 3;

int Refuse(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return kRefused;
}

int Root(const fs::path& root, MissingFolders missing) {
    const auto checked =
        vl::win::OpenCheckedFolder(root, {.role = FolderRole::Own,
                                          .missing = missing,
                                          .subject = "the machine root " + root.string(),
                                          .kind = "root"});
    if (!checked) return Refuse(checked.error());
    if (checked->whole)
        std::printf("%llu:%llu\n", static_cast<unsigned long long>(checked->device),
                    static_cast<unsigned long long>(checked->number));
    return 0;
}

int Output(const std::string& option, const fs::path& file, MissingFolders missing) {
    const std::string subject = option + ": " + file.string();
    const auto checked = vl::win::OpenCheckedFolder(
        file.parent_path(),
        {.role = FolderRole::Holder, .missing = missing, .subject = subject, .kind = "file"});
    if (!checked) return Refuse(checked.error());
    if (missing == MissingFolders::Stop) return 0;
    const std::string name = file.filename().string();
    if (::unlinkat(checked->fd.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
        if (errno == EISDIR)
            return Refuse(option + " takes a file; " + file.string() + " is a folder");
        if (errno == EPERM || errno == EACCES)
            return Refuse(subject +
                          ": cannot take away what is there (another user's, in a folder"
                          " where only its owner may): " +
                          std::strerror(errno));
        return Refuse(subject + ": cannot take away what is there: " + std::strerror(errno));
    }
    return 0;
}

// The folder of `file`, a file the run obeys, walked as an output's (nothing made): the deepest
// one there.
auto FolderOfObeyed(const fs::path& file, const std::string& subject) {
    return vl::win::OpenCheckedFolder(file.parent_path(), {.role = FolderRole::Holder,
                                                           .missing = MissingFolders::Stop,
                                                           .subject = subject,
                                                           .kind = "file"});
}

int Awaited(const std::string& option, const fs::path& file) {
    const std::string subject = option + ": " + file.string();
    const auto folder = FolderOfObeyed(file, subject);
    if (!folder) return Refuse(folder.error());
    if (!folder->whole) {
        // The user's program makes the missing folders below one that passed the walk; in a
        // sticky one, another user could make the next folder first, theirs.
        struct stat deepest {};
        if (::fstat(folder->fd.get(), &deepest) == 0 && !(deepest.st_mode & S_ISVTX)) return 0;
        return Refuse(subject + ": its folder is not there, and other users may make it first" +
                      " in a sticky folder; make it before the run");
    }
    if (auto fault = vl::win::ObeyedFolderFault(*folder, subject)) return Refuse(*fault);
    return 0;
}

// The most a file the run obeys may hold (the steps of --steps).
constexpr std::size_t kMostObeyedBytes = 1 << 20;

int Read(const std::string& option, const fs::path& file) {
    const std::string subject = option + ": " + file.string();
    const auto folder = FolderOfObeyed(file, subject);
    if (!folder) return Refuse(folder.error());
    if (!folder->whole) return Refuse(option + ": there is no file " + file.string());
    auto opened = vl::win::OpenObeyedFile(*folder, file.filename().string(), subject);
    if (!opened) return Refuse(opened.error());
    std::string bytes(kMostObeyedBytes + 1, '\0');
    std::size_t have = 0;
    while (have < bytes.size()) {
        const ssize_t got = ::read(opened->get(), bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Refuse(subject + ": cannot read: " + std::strerror(errno));
        if (got == 0) break;
        have += static_cast<std::size_t>(got);
    }
    if (have > kMostObeyedBytes)
        return Refuse(subject + " holds more than " + std::to_string(kMostObeyedBytes) + " bytes");
    std::fwrite(bytes.data(), 1, have, stdout);
    return 0;
}

// The most entries of a build looked at: a whole build holds a few thousand; one that holds
// more leads somewhere else (a link to "/").
constexpr std::size_t kMostBuildEntries = 500'000;

// The command of argv[1] with its arguments.
int Command(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 3 && command == "root") return Root(argv[2], MissingFolders::Make);
    if (argc == 3 && command == "check-root") return Root(argv[2], MissingFolders::Stop);
    if (argc == 4 && command == "read") return Read(argv[2], argv[3]);
    if (argc == 4 && command == "check-awaited") return Awaited(argv[2], argv[3]);
    if (argc >= 4 && argc % 2 == 0 && (command == "output" || command == "check-output")) {
        const auto missing = command == "output" ? MissingFolders::Make : MissingFolders::Stop;
        for (int i = 2; i < argc; i += 2) {
            if (const int refused = Output(argv[i], argv[i + 1], missing)) return refused;
        }
        return 0;
    }
    std::fprintf(stderr,
                 "usage: vlfolders root|check-root ROOT\n"
                 "       vlfolders output|check-output OPTION FILE [OPTION FILE...]\n"
                 "       vlfolders check-awaited|read OPTION FILE\n"
                 "       vlfolders check-build BUILD [COMMAND ARGUMENTS...]\n");
    return kRefused;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc >= 3 && command == "check-build") {
        const fs::path build = argv[2];
        if (auto fault = vl::win::TreeFault(build, {.subject = "the build " + build.string(),
                                                    .mostEntries = kMostBuildEntries})) {
            Refuse(*fault);
            return kBuildRefused;
        }
        if (argc == 3) return 0;
        argv[2] = argv[0];
        return Command(argc - 2, argv + 2);
    }
    return Command(argc, argv);
}
