// Two real VLspeak4 processes on one machine root: one copy per user logon.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/creation.h"
#include "platform/testing/program_process.h"
#include "platform/win/file_mapping.h"
#include "platform/win/machine.h"

namespace vl::app::testing {
namespace {

namespace fs = std::filesystem;
using ProgramProcess = vl::testing::ProgramProcess;

// Whether the process has published a top-level window (its hidden main form) in the machine's
// runtime folder, where other processes find windows.
bool HasPublishedWindow(pid_t pid) {
    std::error_code ec;
    const auto folder = win::Machine::RuntimeFolder() / "windows";
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.path().filename().string().rfind('w', 0) != 0) continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);)
            if (line == "pid=" + std::to_string(pid)) return true;
    }
    return false;
}

// Waits (a real process starting up) until it has published its main form.
bool WaitUntilStarted(const ProgramProcess& process) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (HasPublishedWindow(process.pid())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The process's state letter from /proc ("R", "S", "T" stopped, "Z" ended), empty when gone.
std::string StateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return stat >> pidText >> name >> state ? state : std::string();
}

bool IsRunning(pid_t pid) {
    const auto state = StateOf(pid);
    return !state.empty() && state != "Z";
}

// Holds the process still: its timers go on making windows of their own (a focus tick's reader
// window, a tooltip), which would be counted as the second copy's. The mutex it holds stays held.
bool Freeze(pid_t pid) {
    if (kill(pid, SIGSTOP) != 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        if (StateOf(pid) == "T") return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Every window of the machine's processes draws its handle from one shared counter: an unchanged
// counter means that no process made a window meanwhile (nor a tray icon, which needs one).
std::optional<std::uint32_t> WindowsMadeSoFar() {
    const auto counter = win::FileMapping::Open(u"VocalineWindowHandles");
    if (!counter) return std::nullopt;
    return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(counter->Data()))
        .load();
}

// Waits (a real process loading) until the load has shown its finished tray icon: the tray's
// double records the icon, its text and its showing, which the load does last of all its windows
// (the bus receiver after it makes none, and the icon's other changes set no text).
bool WaitUntilLoaded() {
    const auto calls = win::Machine::Root() / "doubles" / "VL4TRAY.Vl4trayCtrl.1.calls";
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream file(calls);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        for (std::size_t i = 0; i + 2 < lines.size(); ++i)
            if (lines[i].ends_with("\\tray-off.ico)") && lines[i + 1].starts_with("setText(") &&
                lines[i + 2] == "show()")
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(SingleInstance, ASecondCopyEndsAtOnceAndANewOneStartsAfterTheFirstIsGone) {
    // The components the main form hosts and its load creates, on a machine whose first-run
    // wizard was completed.
    for (const char* module : {APPDOUBLES_MODULE, VLSPEAK4_CONFIG_MODULE, VLSPEAK4_LOCALE_MODULE,
                               VLSPEAK4_BUS_MODULE, MBCOLORPICKER_MODULE})
        ASSERT_EQ(com::RegisterServer(module), S_OK);
    fs::create_directories(win::Machine::Root() / "doubles");
    std::ofstream(win::Machine::Root() / "doubles" / "FirstRun.WizardClass.script")
        << "WizardRan=True\nGetPDFVersion=9\n";
    ProgramProcess first(VLSPEAK4_PROGRAM, {});
    ASSERT_TRUE(WaitUntilStarted(first));
    // The first copy goes on making its main form's controls after the form is published.
    ASSERT_TRUE(WaitUntilLoaded());
    ASSERT_TRUE(Freeze(first.pid()));
    const auto windowsBefore = WindowsMadeSoFar();
    ASSERT_TRUE(windowsBefore);

    ProgramProcess second(VLSPEAK4_PROGRAM, {});
    EXPECT_EQ(second.Quit(), 0) << "the second copy ends by itself with status 0";
    EXPECT_EQ(WindowsMadeSoFar(), windowsBefore) << "no window and no tray icon";
    kill(first.pid(), SIGCONT);
    EXPECT_TRUE(IsRunning(first.pid())) << "the first goes on";
    EXPECT_TRUE(HasPublishedWindow(first.pid()));

    first.Kill();
    ProgramProcess third(VLSPEAK4_PROGRAM, {});
    EXPECT_TRUE(WaitUntilStarted(third)) << "a killed holder leaves the mutex free";
    EXPECT_TRUE(IsRunning(third.pid()));
    third.Kill();
}

}  // namespace
}  // namespace vl::app::testing
