// The data-file update across real processes: a first start of VLspeak4 updates its data files
// from a loopback server, starts the update notifier UpdateFetch (a real process with its
// parameters, in the program folder), and, because the update changed voicemap.ini, ends once
// the update notice has gone; a second VLspeak4 then starts and finds the first one's mutex free.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/tests/program_fixture.h"
#include "app/shell/tests/update_server.h"
#include "platform/com/creation.h"
#include "platform/testing/http_server.h"
#include "platform/testing/program_process.h"
#include "platform/win/machine.h"

namespace vl::app::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A running process of this machine, as /proc shows it.
struct RunningProcess {
    pid_t pid = 0;
    std::vector<std::string> arguments;  // its argument vector, the program first
    fs::path folder;                     // its working folder
};

std::vector<RunningProcess> ProcessesOf(const fs::path& program) {
    std::vector<RunningProcess> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string pidText, command, state;
        if (!(stat >> pidText >> command >> state) || state == "Z") continue;
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        std::vector<std::string> arguments;
        for (std::string argument; std::getline(file, argument, '\0');)
            arguments.push_back(argument);
        if (arguments.empty() || arguments[0] != program.string()) continue;
        found.push_back({std::stoi(name), arguments, fs::read_symlink(entry.path() / "cwd", ec)});
    }
    return found;
}

// The first process of `program` that `accept` takes, once there is one (twenty seconds at most on
// the real clock: real processes start and end between).
std::optional<RunningProcess> AwaitProcess(
    const fs::path& program, const std::function<bool(const RunningProcess&)>& accept) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
        for (const auto& process : ProcessesOf(program))
            if (accept(process)) return process;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

// Whether the process has published a top-level window (its main form, once its start passed the
// one-copy check).
bool PublishedAMainForm(pid_t pid) {
    std::error_code ec;
    for (const auto& entry :
         fs::directory_iterator(win::Machine::RuntimeFolder() / "windows", ec)) {
        if (entry.path().filename().string().rfind('w', 0) != 0) continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);)
            if (line == "pid=" + std::to_string(pid)) return true;
    }
    return false;
}

// Ends a process the test did not start itself, and waits until it is gone.
void EndProcess(pid_t pid) {
    ::kill(pid, SIGKILL);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until &&
           fs::exists("/proc/" + std::to_string(pid) + "/cmdline")) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, command, state;
        if (stat >> pidText >> command >> state && state == "Z") return;
        std::this_thread::sleep_for(10ms);
    }
}

TEST(UpdateRestart, AChangedVoiceMapEndsTheProgramAndASecondCopyStartsOnceTheMutexIsFree) {
    // The components the load creates: the real settings, bus, first-run queries, tray icon and
    // pop-up notices, and for the rest the doubles; a machine whose first-run wizard has run.
    for (const char* module :
         {APPDOUBLES_MODULE, VLSPEAK4_CONFIG_MODULE, VLSPEAK4_LOCALE_MODULE, VLSPEAK4_BUS_MODULE,
          MBCOLORPICKER_MODULE, FIRSTRUN_MODULE, VL4TRAY_MODULE, VLPOPUP_MODULE})
        ASSERT_EQ(com::RegisterServer(module), S_OK) << module;
    const fs::path data =
        win::Machine::Root() / "user/AppData/Roaming/Quillon Systems/Vocaline/6.0";
    fs::create_directories(data);
    std::ofstream(data / "LicenceAccept.dat");
    for (const char* name : {"safevoices.ini", "voicemap.ini"})
        std::ofstream(data / name) << "[old]\r\nfile=" << name << "\r\n";

    // The data files' server, whose voicemap.ini is new; the notifier's server, which holds the
    // notifier's question unanswered until the test ends it.
    UpdateServer files;
    ASSERT_TRUE(files.started());
    for (const char* name :
         {"config.ini", "sites.ini", "pron.ini", "html.ini", "fallback.ini", "safevoices.ini",
          "voicemap.ini", "SRSites.ini", "gran.ini", "dictionary.ini"})
        files.Put(name, std::string("[") + (std::string(name) == "safevoices.ini" ? "old" : "new") +
                            "]\r\nfile=" + name + "\r\n");
    auto notifierServer = vl::testing::HttpServer::Start(
        "127.0.0.1", 0,
        [](const vl::testing::HttpExchange&, vl::testing::HttpReply& out) { out.Stall(); });
    ASSERT_TRUE(notifierServer);

    // The program folder as the installation lays it out: the two programs, where the update
    // server is, and the notifier's settings.
    const fs::path folder = win::Machine::Root() / "program";
    fs::create_directories(folder);
    fs::create_symlink(VLSPEAK4_PROGRAM, folder / "VLspeak4");
    fs::create_symlink(UPDATEFETCH_PROGRAM, folder / "UpdateFetch");
    std::ofstream(folder / "locale.ini")
        << "Download-Url-" << text::ToUtf8(files.BaseAddress()) << "\r\n";
    std::ofstream(folder / "Update.ini")
        << "[Version]\r\nVersion=6.0\r\n[Addresses]\r\nUpdateServer=http://"
        << notifierServer->authority() << "\r\n";
    const ScopedEnvironment programFolder("VOCALINE_PROGRAM_FOLDER", folder.string());

    vl::testing::ProgramProcess first((folder / "VLspeak4").string(), {});

    // The update started the notifier from the program folder with its parameters; it asks its
    // server, and the test ends it.
    const auto notifier =
        AwaitProcess(folder / "UpdateFetch", [](const RunningProcess&) { return true; });
    ASSERT_TRUE(notifier) << "the update notifier runs";
    EXPECT_EQ(notifier->arguments,
              (std::vector<std::string>{(folder / "UpdateFetch").string(), "ASP,Silent"}));
    EXPECT_EQ(notifier->folder, fs::canonical(folder));
    EXPECT_TRUE(notifierServer->WaitForStalls(1)) << "it asks its server for the version";
    EndProcess(notifier->pid);

    // The notice slides in and away; then the first copy ends and a second one starts.
    const auto second = AwaitProcess(folder / "VLspeak4", [&](const RunningProcess& process) {
        return process.pid != first.pid() && PublishedAMainForm(process.pid);
    });
    ASSERT_TRUE(second) << "a second copy started and got as far as its main form";
    EXPECT_EQ(second->arguments, std::vector<std::string>{(folder / "VLspeak4").string()});
    EXPECT_EQ(first.Quit(), 0) << "the first copy ended by itself";
    std::ifstream map(data / "voicemap.ini");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(map), {}),
              "[new]\r\nfile=voicemap.ini\r\n");
    EXPECT_TRUE(fs::exists(data / "LastUpdate.ini"));
    EndProcess(second->pid);
}

}  // namespace
}  // namespace vl::app::testing
