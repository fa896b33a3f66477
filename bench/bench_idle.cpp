// libs:
// The real program's cost while it waits for the user: VLspeak4 of this build, started by
// scripts/run-vlspeak4 on a machine root of its own in the build folder, measured over 30 s once
// its start is over and nothing is read (nothing_read), and once it has read a page to its end
// (after_reading). The figures: its processor time as a share of one core (cpu_pct) and its
// wake-ups, the context switches of its threads, a second (wakeups_per_s), of the whole program
// and of its main thread (main_*); the model desktop's threads, the test's world rather than the
// program (their names begin "model-"), are counted apart (model_*) and left out of the program's.
//
// Beside the program, over the same window, a thread of this benchmark wakes every 10 ms and does
// nothing, as the program's CTRL-key poll at the platform's minimum would if it did nothing: its
// share of a core (baseline_pct) is what 100 wake-ups a second cost on this machine now, which the
// machine's load moves far more than the program's figure against it (ratio). Goal: near 0.5 % of
// a core in the Release build, at most 150 wake-ups a second; the README's figures hold the
// measurements.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kWindow = 30s;
// Each of the run's waits (the start, the page, the last word) gives up after this.
constexpr int kPatienceSeconds = 60;
constexpr auto kStartBound = 3min;  // the start, and a reading of the sample page, at the most
constexpr auto kEndBound = 1min;    // from the window's end to the run's
constexpr auto kBaselineTick = 10ms;

// What the program does before its idle window (scripts/run-vlspeak4 --steps); a mark then starts
// the window, and the script waits it out and chooses Exit.
constexpr const char* kNothingRead = "";
constexpr const char* kAfterReading = "point-at-text\nwait-last-word 30000\n";

struct ThreadFigures {
    std::string name;
    long long cpuTicks = 0;
    long long switches = 0;
};

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The fields of a /proc stat line after the command's closing parenthesis (state first).
std::vector<std::string> StatFields(const std::string& stat) {
    std::vector<std::string> fields;
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return fields;
    std::istringstream rest(stat.substr(close + 1));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// utime + stime, in clock ticks, of a /proc stat line.
long long CpuTicks(const std::string& stat) {
    const auto fields = StatFields(stat);
    return fields.size() > 12 ? std::stoll(fields[11]) + std::stoll(fields[12]) : 0;
}

long long Switches(const std::string& status) {
    long long sum = 0;
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("voluntary_ctxt_switches:") ||
            line.starts_with("nonvoluntary_ctxt_switches:"))
            sum += std::stoll(line.substr(line.find(':') + 1));
    return sum;
}

// Every thread of the process now, by thread id.
std::vector<std::pair<pid_t, ThreadFigures>> Threads(pid_t pid) {
    std::vector<std::pair<pid_t, ThreadFigures>> threads;
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", error)) {
        const auto stat = ReadFile(entry.path() / "stat");
        const auto status = ReadFile(entry.path() / "status");
        auto comm = ReadFile(entry.path() / "comm");
        if (!stat || !status || !comm) continue;  // ended meanwhile
        if (!comm->empty() && comm->back() == '\n') comm->pop_back();
        threads.push_back({static_cast<pid_t>(std::stol(entry.path().filename().string())),
                           {*comm, CpuTicks(*stat), Switches(*status)}});
    }
    return threads;
}

// The process's child named `name` (the program the script started), if it runs.
std::optional<pid_t> ChildNamed(pid_t parent, const std::string& name) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto stat = ReadFile(entry.path() / "stat");
        const auto comm = ReadFile(entry.path() / "comm");
        if (!stat || !comm || *comm != name + "\n") continue;
        const auto fields = StatFields(*stat);
        if (fields.size() > 1 && std::stol(fields[1]) == parent) return std::stoi(id);
    }
    return std::nullopt;
}

// A thread that wakes every kBaselineTick and does nothing, from construction to Stop: the
// processor time it took.
class BareWakeups {
public:
    BareWakeups()
        : thread_([this] {
              timespec next{};
              clock_gettime(CLOCK_MONOTONIC, &next);
              while (!stop_.load(std::memory_order_relaxed)) {
                  next.tv_nsec += std::chrono::nanoseconds(kBaselineTick).count();
                  if (next.tv_nsec >= 1'000'000'000) {
                      next.tv_nsec -= 1'000'000'000;
                      ++next.tv_sec;
                  }
                  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
              }
              timespec cpu{};
              clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
              cpuSeconds_ = double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9;
          }) {}
    double Stop() {
        stop_ = true;
        thread_.join();
        return cpuSeconds_;
    }

private:
    std::atomic<bool> stop_{false};
    double cpuSeconds_ = 0;
    std::thread thread_;
};

// A file only the user may read or write, made anew.
bool WritePrivateFile(const fs::path& path, const std::string& text) {
    fs::remove(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    return ::close(fd) == 0 && written;
}

std::string Tail(const fs::path& log) {
    const std::string text = ReadFile(log).value_or("");
    return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

// Waits for the run to end, at most `bound`; ends its process group after that. Its status, or
// nullopt when it had to be ended.
std::optional<int> AwaitRun(pid_t run, std::chrono::steady_clock::duration bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        int status = 0;
        if (::waitpid(run, &status, WNOHANG) == run)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(-run, SIGTERM);
            ::waitpid(run, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(100ms);
    }
}

void BM_IdleProgram(benchmark::State& state, const char* stepsBefore) {
    const fs::path build = VOCALINE_BUILD;
    // The run's own folder, the user's alone: its steps are obeyed, its files the user's.
    const fs::path folder = build / "bench-idle";
    ::mkdir(folder.c_str(), 0700);
    struct stat seen {};
    if (::lstat(folder.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode) ||
        seen.st_uid != ::getuid() || (seen.st_mode & 077) != 0) {
        state.SkipWithError((folder.string() + " is not a folder of the user's alone").c_str());
        return;
    }
    const fs::path started = folder / "started", steps = folder / "steps.txt",
                   log = folder / "run.log";
    fs::remove(started);
    const auto windowMs = std::chrono::milliseconds(kWindow).count();
    if (!WritePrivateFile(steps, std::string(stepsBefore) + "wait 2000\nmark " + started.string() +
                                     "\nwait " + std::to_string(windowMs + 5000) + "\n")) {
        state.SkipWithError("cannot write the steps");
        return;
    }

    for (auto _ : state) {
        const pid_t run = ::fork();
        if (run == 0) {
            ::setpgid(0, 0);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            ::setenv("VOCALINE_BUILD_DIR", build.c_str(), 1);
            const std::string script = std::string(VOCALINE_CHECKOUT) + "/scripts/run-vlspeak4";
            const std::string patience = std::to_string(kPatienceSeconds);
            const std::string root = (folder / "root").string(),
                              wav = (folder / "speech.wav").string(),
                              png = (folder / "screen.png").string();
            ::execl(script.c_str(), script.c_str(), "--root", root.c_str(), "--steps",
                    steps.c_str(), "--wav", wav.c_str(), "--png", png.c_str(), "--patience",
                    patience.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(run, run);

        // The start is over (and the reading, where there is one) once the steps mark it.
        const auto startUntil = std::chrono::steady_clock::now() + kStartBound;
        std::optional<pid_t> program;
        while (!fs::exists(started) && std::chrono::steady_clock::now() < startUntil) {
            int status;
            if (::waitpid(run, &status, WNOHANG) == run) break;
            std::this_thread::sleep_for(100ms);
        }
        if (fs::exists(started)) program = ChildNamed(run, "VLspeak4");
        if (!program) {
            AwaitRun(run, 0s);
            state.SkipWithError(("the program's start did not end: " + Tail(log)).c_str());
            return;
        }

        const auto before = Threads(*program);
        const auto processBefore = ReadFile("/proc/" + std::to_string(*program) + "/stat");
        const auto windowStart = std::chrono::steady_clock::now();
        BareWakeups baseline;
        std::this_thread::sleep_for(kWindow);
        const double baselineCpu = baseline.Stop();
        const auto after = Threads(*program);
        const auto processAfter = ReadFile("/proc/" + std::to_string(*program) + "/stat");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - windowStart).count();
        state.SetIterationTime(seconds);

        const std::optional<int> status = AwaitRun(run, kEndBound);
        if (status != 0 || !processBefore || !processAfter) {
            state.SkipWithError(("the run did not end well: " + Tail(log)).c_str());
            return;
        }

        const double tick = double(::sysconf(_SC_CLK_TCK));
        double mainSwitches = 0, programSwitches = 0, modelSwitches = 0, modelCpu = 0, mainCpu = 0;
        for (const auto& [tid, now] : after) {
            ThreadFigures then{now.name};
            for (const auto& [oldTid, old] : before)
                if (oldTid == tid) then = old;
            const double switches = double(now.switches - then.switches);
            const double cpu = double(now.cpuTicks - then.cpuTicks) / tick;
            if (now.name.starts_with("model-")) {
                modelSwitches += switches;
                modelCpu += cpu;
                continue;
            }
            programSwitches += switches;
            if (tid == *program) {
                mainSwitches += switches;
                mainCpu += cpu;
            }
        }
        // The process's own figure counts threads that ended in the window too.
        const double processCpu =
            double(CpuTicks(*processAfter) - CpuTicks(*processBefore)) / tick - modelCpu;
        const double cpuPct = 100 * processCpu / seconds;
        const double baselinePct = 100 * baselineCpu / seconds;
        state.counters["cpu_pct"] = cpuPct;
        state.counters["wakeups_per_s"] = programSwitches / seconds;
        state.counters["main_cpu_pct"] = 100 * mainCpu / seconds;
        state.counters["main_wakeups_per_s"] = mainSwitches / seconds;
        state.counters["model_cpu_pct"] = 100 * modelCpu / seconds;
        state.counters["model_wakeups_per_s"] = modelSwitches / seconds;
        state.counters["baseline_pct"] = baselinePct;
        state.counters["ratio"] = baselinePct > 0 ? cpuPct / baselinePct : 0;
    }
}
BENCHMARK_CAPTURE(BM_IdleProgram, nothing_read, kNothingRead)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_IdleProgram, after_reading, kAfterReading)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
