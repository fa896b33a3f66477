// Keeping the Firefox extension installed and up to date: the working folder in the data folder
// (copied from the program folder's shipped copy), the version files, the package fetched from
// the update server, and Firefox started with the package so that it offers the installation.
//
// A downloaded package replaces the installed one, and its version becomes the installed
// version, only once it has arrived whole and passed the package check; Firefox gets a package
// only after the same check. The version file and the package come over https: a plain http
// update server is asked over https on the same host, except on a loopback host (a test's own
// server). With no update server named (as Update.ini ships), nothing is fetched.
//
// The step runs during the main program's start, on its user-interface thread: every fetch has
// a deadline for the whole transfer, name look-up included (kVersionFileDeadline for the version
// file, which is asked once per step, kPackageDeadline for the package), so that an update
// server that does not answer, stalls or sends a byte now and then delays the start by no more.
// While a fetch is waited on, the thread serves its messages (the tray's Exit is not held for
// the deadline); when the program ends meanwhile (the thread's quit comes), the fetch is given up
// at once and the step ends with run-time error 18, having offered nothing. Each fetch's end is
// a line of the debugger output: "ExtInstall: ADDRESS: ENDING after N ms" (the layer clock), where
// ENDING is "saved", "given up, the program is ending", "its N ms deadline passed" or why it
// failed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vl::extinstall {

inline constexpr std::u16string_view kExtensionFile = u"{79ecc569-888e-47b8-abbc-bea375652ba2}.xpi";
// Milliseconds.
inline constexpr std::int32_t kVersionFileDeadline = 3'000;
inline constexpr std::int32_t kPackageDeadline = 20'000;

// The folders the installation works with, all Windows paths.
struct Firefox4Folders {
    std::u16string program;       // P: the program folder, no trailing "\"
    std::u16string appData;       // D: the application-data folder, with its "\"
    std::u16string data;          // T: D + "Quillon Systems\Vocaline\6.0\"
    std::u16string working;       // W: T + "Mozilla Firefox\Version 4.0\"
    std::u16string firefox;       // the Firefox program folder, with its "\"
    std::u16string updateServer;  // "http[s]://host[:port]", no "/" at the end; "" for none

    // The folders of this machine; the update server is "[Addresses] UpdateServer" of Update.ini
    // in the program folder (the setting the update notifier reads), none when it is missing or
    // empty.
    static Firefox4Folders OfThisMachine();
};

// The Firefox program folder: from HKEY_CLASSES_ROOT "FirefoxURL\shell\open\command", up to and
// including its last "\" without a leading quote; else Program Files + "Mozilla Firefox\".
std::u16string GetFireFoxPath();

// The whole step; true when it ran to its end. A newer package that arrived is offered to
// Firefox; otherwise the working folder's package is offered when no profile holds the
// extension. Errors that end it (a version file that is not a number, Firefox that is not
// installed or cannot be started, a package in the working folder that fails the check) are
// raised as run-time errors with their description.
bool InstallFirefox4Plugin(const Firefox4Folders& folders);

// Parts of the step, for its callers and tests.
void CopyFirefox4Files(const Firefox4Folders& folders);
// Makes the working folder when it is missing or empty.
void PrepareWorkingFolder(const Firefox4Folders& folders);
// The working folder made, then the server's version file fetched into it.
bool DownloadVersionFile(const Firefox4Folders& folders);
// True when the server's version is above the installed one.
bool CheckVersion(const Firefox4Folders& folders);
// The package fetched beside the installed one, checked, and only then put in its place with
// the online version file becoming the installed one; false (nothing changed) otherwise.
bool DownloadXPIFile(const Firefox4Folders& folders);
// Checks the installed package and starts Firefox with it (not waited for). Without a package in
// the working folder (none shipped, none fetched) Firefox is offered nothing; it must still be
// installed.
void InstallXPI(const Firefox4Folders& folders);
// Whether a Firefox profile holds the installed extension.
bool FindFirefox4plugin(const Firefox4Folders& folders);
// Whether `folder` or a folder below it holds a file named exactly `name`; links to folders
// are not followed. The thread's waiting messages run before each subfolder.
bool FindFile(std::u16string_view folder, std::u16string_view name);

// The address of a file of the update server (`path` from its root) as it is fetched: https; a
// plain http server is asked over https, except on a loopback host. Nothing when no server is
// named or it is not an http or https address.
std::optional<std::u16string> UpdateServerAddress(std::u16string_view server,
                                                  std::u16string_view path);

// The platform download of an address into a file (whole or nothing, replacing the file, at most
// `maxBytes`, within `deadlineMs` from start to end), the thread's messages served meanwhile;
// false also when the program ended before it was done.
bool DownloadFile(std::u16string_view address, std::u16string_view file,
                  std::uint64_t maxBytes = 256ull << 20,
                  std::int32_t deadlineMs = kPackageDeadline);

}  // namespace vl::extinstall
