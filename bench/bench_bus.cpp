// libs: qlCommunicationControl_core
// The settings bus from the writer's store to the callback in other processes: each round stores
// a speed and announces it (no controller, so no 50 ms pump) and times until the callback of every
// receiver process has run, as the median and the 99th percentile (microseconds).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/timing.h"
#include "ipc/qlCommunicationControl/qlCommunicationCells.h"
#include "ipc/qlCommunicationControl/qlCommunicationReceiver.h"
#include "ipc/qlCommunicationControl/tests/text_callback.h"
#include "platform/com/apartment.h"
#include "platform/win/machine.h"
#include "platform/win/message_queue.h"

namespace {

using namespace vl;
using vl::bench::MonotonicNs;
using vl::bench::Percentile;
using vl::bench::SpinForNs;

// Gives the receivers time to fall asleep, so that every round measures a real wake-up.
void LetTheWatchersSleep() {
    SpinForNs(100'000);
}

// Writes the time of each speed change into a pipe.
class TimingCallback final : public bus_test::FirstTextCallback {
public:
    explicit TimingCallback(int fd) : fd_(fd) {}

protected:
    HRESULT Note(const std::string& member, const std::string&) override {
        if (member != "OnSpeedChanged") return S_OK;
        const std::uint64_t now = MonotonicNs();
        return write(fd_, &now, sizeof now) == sizeof now ? S_OK : E_FAIL;
    }

private:
    int fd_;
};

// A receiving process: one receiver, one callback, its creating thread pumping messages.
[[noreturn]] void Listener(int timesFd, int readyFd) {
    com::ScopedApartment apartment;
    com::ComPtr<ipc::qlCommunicationReceiver> receiver;
    if (FAILED(com::CreateObject(receiver))) _exit(1);
    LONG cookie = 0;
    receiver->AddCallback(com::Make<TimingCallback>(timesFd).get(), &cookie);
    const char ready = 'R';
    if (write(readyFd, &ready, 1) != 1) _exit(1);
    win::MSG msg;
    while (win::GetMessage(msg))
        win::DispatchMessage(msg);
    _exit(0);
}

void BM_BroadcastToCallbacksInOtherProcesses(benchmark::State& state) {
    const int processes = int(state.range(0));
    win::ScopedMachineRoot machine;
    ipc::qlCommunicationCells writer;
    if (!writer.OpenCells()) {
        state.SkipWithError("the bus cannot be opened");
        return;
    }
    std::vector<pid_t> children;
    std::vector<int> timeFds;
    for (int i = 0; i < processes; ++i) {
        int times[2], ready[2];
        if (pipe(times) != 0 || pipe(ready) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) Listener(times[1], ready[1]);
        close(times[1]);
        close(ready[1]);
        char answer = 0;
        if (read(ready[0], &answer, 1) != 1) state.SkipWithError("a listener did not start");
        close(ready[0]);
        children.push_back(child);
        timeFds.push_back(times[0]);
    }

    std::vector<double> latencyUs;
    std::int32_t speed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LetTheWatchersSleep();
        state.ResumeTiming();
        const std::uint64_t stored = MonotonicNs();
        writer.WriteLong(ipc::kSpeedEvent, ++speed);
        std::uint64_t last = stored;
        for (int fd : timeFds) {
            std::uint64_t arrived = 0;
            if (read(fd, &arrived, sizeof arrived) != sizeof arrived) {
                state.SkipWithError("a listener stopped");
                break;
            }
            last = std::max(last, arrived);
        }
        latencyUs.push_back(double(last - stored) / 1000.0);
    }
    for (pid_t child : children) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    for (int fd : timeFds)
        close(fd);

    if (latencyUs.empty()) return;
    state.counters["median_us"] = Percentile(latencyUs, 0.5);
    state.counters["p99_us"] = Percentile(latencyUs, 0.99);
}
BENCHMARK(BM_BroadcastToCallbacksInOtherProcesses)->Arg(1)->Arg(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
