#include "setup/ExtInstall/Firefox4Plugin.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/http/download.h"
#include "platform/http/url.h"
#include "platform/vb/error.h"
#include "platform/win/clock.h"
#include "platform/win/debug_output.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"
#include "setup/ExtInstall/PackageCheck.h"
#include "setup/ExtInstall/VersionFile.h"
#include "setup/common/CopyFiles.h"
#include "setup/common/GetSpecialFolders.h"
#include "setup/common/LaunchAcrobat.h"

namespace vl::extinstall {
namespace {

namespace fs = std::filesystem;
namespace files = win::files;

constexpr std::u16string_view kVersionAddress = u"/vl4/updates/Firefox4/Firefox4Version.ini";
constexpr std::u16string_view kPackageAddress = u"/vl4/updates/Firefox4/firefoxhighlighter.xpi";
constexpr std::u16string_view kPackage = u"firefoxhighlighter.xpi";
// Where a downloaded package waits for its check.
constexpr std::u16string_view kPackageDownload = u"firefoxhighlighter.xpi.download";
constexpr std::u16string_view kInstalledVersion = u"FFVersion.ini";
constexpr std::u16string_view kOnlineVersion = u"FFVersionOnline.ini";
constexpr std::uint64_t kMaxVersionFile = 64 << 10;
// "User interrupt occurred": the program ended while the step waited.
constexpr std::int32_t kUserInterrupt = 18;

enum class Fetched { Saved, Failed, ProgramEnding };

// Once the fetch has ended (or its deadline passed), the messages still served while a quit is
// looked for: the quit that an unload served just before posts comes within them.
constexpr int kTurnsAfterTheFetch = 100;

// Serves the thread's messages until `finished` or the deadline; true when the thread's quit came
// meanwhile (posted again for the program's own loop).
bool QuitWhileServing(const std::atomic<bool>& finished, win::TimePoint deadline) {
    win::MSG msg;
    for (int after = 0; after < kTurnsAfterTheFetch;) {
        if (win::PeekMessage(msg, true)) {
            if (msg.message == win::WM_QUIT) {
                win::PostQuitMessage(int(msg.wParam));
                return true;
            }
            win::DispatchMessage(msg);
            if (finished || win::Now() >= deadline) ++after;
            continue;
        }
        if (finished || win::Now() >= deadline) return false;
        win::WaitMessage(deadline);
    }
    return false;
}

// How a fetch ended, in the debugger output: whether the program's end gave it up or its deadline
// passed is what tells that the start (and the tray's Exit) waited on it no longer than it should.
void NoteTheFetch(std::u16string_view address, std::string_view ending, win::TimePoint started) {
    const auto took = std::chrono::duration_cast<win::Millis>(win::Now() - started).count();
    win::OutputDebugString(u"ExtInstall: " + std::u16string(address) + u": " +
                           text::FromUtf8(ending) + u" after " +
                           text::FromUtf8(std::to_string(took)) + u" ms\n");
}

std::string Ending(const std::optional<http::DownloadOutcome>& outcome, std::int32_t deadlineMs) {
    const std::string deadline = "its " + std::to_string(deadlineMs) + " ms deadline passed";
    if (!outcome) return "failed";
    // The wait's own deadline came first (the transfer was then cancelled), or the transfer's.
    if (outcome->result == http::DownloadResult::Cancelled ||
        outcome->failure == http::Failure::Timeout)
        return deadline;
    if (outcome->result == http::DownloadResult::Transfer)
        return std::string("failed: ") + http::Describe(outcome->failure);
    return http::Describe(outcome->result);
}

// The download runs on a thread of its own while this thread serves its messages, so that the
// program's events (the tray's Exit among them) are not held for the deadline. Once the program
// ends (its quit comes) the download is given up at once.
Fetched FetchServingMessages(std::u16string_view address, std::u16string_view file,
                             std::uint64_t maxBytes, std::int32_t deadlineMs) {
    http::DownloadSpec spec;
    try {
        spec = {.url = text::ToUtf8(address), .target = win::ToHostPath(file)};
    } catch (const std::exception&) {
        return Fetched::Failed;
    }
    spec.maxBytes = maxBytes;
    spec.timeouts.total = deadlineMs;
    spec.replace = true;
    http::Cancellation cancel;
    std::atomic<bool> finished = false;
    std::optional<http::DownloadOutcome> outcome;  // none when the download threw
    const win::ThreadId waiting = win::CurrentThreadId();
    const win::TimePoint started = win::Now();
    std::thread download([&] {
        try {
            outcome = http::DownloadToFile(spec, {}, &cancel);
        } catch (const std::exception&) {
        }
        finished = true;
        win::PostClosure(waiting, [] {});  // wakes the wait below
    });
    const bool quit = QuitWhileServing(finished, started + win::Millis(deadlineMs));
    cancel.Cancel();
    download.join();
    if (quit) {
        NoteTheFetch(address, "given up, the program is ending", started);
        return Fetched::ProgramEnding;
    }
    const bool saved = outcome && outcome->result == http::DownloadResult::Saved;
    NoteTheFetch(address, Ending(outcome, deadlineMs), started);
    return saved ? Fetched::Saved : Fetched::Failed;
}

std::u16string Trimmed(std::u16string_view address) {
    while (address.ends_with(u'/'))
        address.remove_suffix(1);
    return std::u16string(address);
}

// A file of the update server into `file`; false when no server is named or the download failed.
// The program's end meanwhile ends the step (a run-time error): nothing is offered after it.
bool FetchFromServer(const Firefox4Folders& f, std::u16string_view path, std::u16string_view file,
                     std::uint64_t maxBytes, std::int32_t deadlineMs) {
    const auto address = UpdateServerAddress(f.updateServer, path);
    if (!address) return false;
    const Fetched fetched = FetchServingMessages(*address, file, maxBytes, deadlineMs);
    if (fetched == Fetched::ProgramEnding)
        vb::Raise(kUserInterrupt, {}, u"The program ended while the update server was asked.");
    return fetched == Fetched::Saved;
}

bool FirefoxIsInstalled(const Firefox4Folders& f) {
    // As the shell finds a program: "firefox.exe", or a program of that name without ".exe".
    return files::IsFile(f.firefox + u"firefox.exe") || files::IsFile(f.firefox + u"firefox");
}

}  // namespace

Firefox4Folders Firefox4Folders::OfThisMachine() {
    Firefox4Folders f;
    f.program = win::Machine::ProgramFolder();
    f.appData = setup::GetSpecialFolderA(setup::CSIDL_APPDATA);
    f.data = f.appData + u"Quillon Systems\\Vocaline\\6.0\\";
    f.working = f.data + u"Mozilla Firefox\\Version 4.0\\";
    f.firefox = GetFireFoxPath();
    f.updateServer = Trimmed(text::FromUtf8(win::profile::GetString(
        f.program + u"\\Update.ini", "Addresses", "UpdateServer", "", 1024)));
    return f;
}

std::u16string GetFireFoxPath() {
    std::u16string command;
    if (const auto key = win::registry::Key::Open(win::registry::HKEY_CLASSES_ROOT,
                                                  u"FirefoxURL\\shell\\open\\command\\"))
        command = setup::RegQueryStringValue(key.handle(), u"");
    if (command.empty())
        return setup::GetSpecialFolderA(setup::CSIDL_PROGRAM_FILES) + u"Mozilla Firefox\\";
    std::u16string folder = command.substr(0, command.find_last_of(u'\\') + 1);
    if (folder.starts_with(u'"')) folder.erase(0, 1);
    return folder;
}

void CopyFirefox4Files(const Firefox4Folders& f) {
    if (setup::FileExist(f.working + std::u16string(kInstalledVersion))) return;
    setup::rgbCopyFiles(f.program + u"\\Mozilla Firefox\\", f.data + u"Mozilla Firefox\\", u"*.*");
    setup::rgbCopyFiles(f.program + u"\\Mozilla Firefox\\Version 4.0\\", f.working, u"*.*");
}

std::optional<std::u16string> UpdateServerAddress(std::u16string_view server,
                                                  std::u16string_view path) {
    if (server.empty()) return std::nullopt;
    std::u16string address = std::u16string(server) + std::u16string(path);
    const auto parts = http::CrackUrl(text::ToUtf8(address));
    // The package is code Firefox installs: it never travels in the clear.
    if (parts && parts->scheme == "http" && !http::IsLoopbackHost(parts->host))
        address = u"https" + address.substr(4);
    if (!http::IsSecureOrLoopback(text::ToUtf8(address))) return std::nullopt;
    return address;
}

bool DownloadFile(std::u16string_view address, std::u16string_view file, std::uint64_t maxBytes,
                  std::int32_t deadlineMs) {
    return FetchServingMessages(address, file, maxBytes, deadlineMs) == Fetched::Saved;
}

void PrepareWorkingFolder(const Firefox4Folders& f) {
    if (files::Enumerate(f.working).empty()) {
        files::CreateFolder(f.data + u"Mozilla Firefox");
        files::CreateFolder(f.working);
    }
}

bool DownloadVersionFile(const Firefox4Folders& f) {
    PrepareWorkingFolder(f);
    return FetchFromServer(f, kVersionAddress, f.working + std::u16string(kOnlineVersion),
                           kMaxVersionFile, kVersionFileDeadline);
}

bool CheckVersion(const Firefox4Folders& f) {
    CopyFirefox4Files(f);
    const auto installed = GetVersionNumberFromFile(f.working + std::u16string(kInstalledVersion));
    const auto online = GetVersionNumberFromFile(f.working + std::u16string(kOnlineVersion));
    return online > installed;
}

bool DownloadXPIFile(const Firefox4Folders& f) {
    const std::u16string download = f.working + std::u16string(kPackageDownload);
    if (!FetchFromServer(f, kPackageAddress, download, kMaxPackageBytes, kPackageDeadline))
        return false;
    if (!IsExtensionPackage(win::ToHostPath(download))) {
        files::DeleteFile(download);
        return false;
    }
    // In one step, so that there is always a whole package in place.
    std::error_code ec;
    fs::rename(win::ToHostPath(download), win::ToHostPath(f.working + std::u16string(kPackage)),
               ec);
    if (ec) return false;
    // The new package is in place: its version is now the installed one.
    files::DeleteFile(f.working + std::u16string(kInstalledVersion));
    files::MoveFile(f.working + std::u16string(kOnlineVersion),
                    f.working + std::u16string(kInstalledVersion));
    return true;
}

void InstallXPI(const Firefox4Folders& f) {
    const fs::path package = win::ToHostPath(f.working + std::u16string(kPackage));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(package, ec))) {
        // Nothing to offer; the answer still says whether Firefox is there.
        if (!FirefoxIsInstalled(f))
            vb::Raise(vb::kFileNotFound, {}, u"Firefox is not installed in " + f.firefox);
        return;
    }
    std::string why;
    if (!IsExtensionPackage(package, &why))
        vb::Raise(vb::kPathFileAccessError, {},
                  u"The extension package cannot be installed: " + text::FromUtf8(why));
    std::intptr_t error = 0;
    // An argument vector: the package path is never read as part of a command.
    if (!win::StartProcess(0, f.firefox + u"firefox.exe", {text::FromUtf8(package.string())}, u"",
                           &error))
        vb::Raise(
            vb::kFileNotFound, {},
            u"Firefox could not be started (error " + text::FromUtf8(std::to_string(error)) + u")");
}

bool FindFile(std::u16string_view folder, std::u16string_view name) {
    std::error_code ec;
    const fs::path root = win::ToHostPath(folder);
    if (!fs::is_directory(fs::symlink_status(root, ec))) return false;
    const std::string wanted = text::ToUtf8(name);
    // Depth first, each folder's own files before its subfolders, in the order listed: the
    // folders still to look into wait on a stack of their own, so no nesting on the disk
    // deepens the call stack.
    std::vector<fs::path> waiting{root};
    for (bool first = true; !waiting.empty(); first = false) {
        const fs::path at = std::move(waiting.back());
        waiting.pop_back();
        if (!first) win::DoEvents();
        std::vector<fs::path> subfolders;
        for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
            const auto status = it->symlink_status(ec);
            if (fs::is_regular_file(status) && it->path().filename() == wanted) return true;
            if (fs::is_directory(status)) subfolders.push_back(it->path());
        }
        ec.clear();
        waiting.insert(waiting.end(), std::make_move_iterator(subfolders.rbegin()),
                       std::make_move_iterator(subfolders.rend()));
    }
    return false;
}

bool FindFirefox4plugin(const Firefox4Folders& f) {
    return FindFile(f.appData + u"Mozilla\\Firefox\\Profiles\\", kExtensionFile);
}

bool InstallFirefox4Plugin(const Firefox4Folders& f) {
    // A newer package that did not arrive whole and sound changes nothing; the installed one is
    // then offered where no profile has the extension, as when nothing newer exists. (The
    // installed version stays until a package arrives, so a profile that has the extension is
    // not offered the same package again at every start.)
    if (DownloadVersionFile(f) && CheckVersion(f) && DownloadXPIFile(f))
        InstallXPI(f);
    else if (!FindFirefox4plugin(f))
        InstallXPI(f);
    return true;
}

}  // namespace vl::extinstall
