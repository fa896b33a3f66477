// bus_receiver: plays a process that listens to the settings bus. It creates a receiver by ProgID
// (the component must be registered in the machine root), registers N callbacks and prints one
// line per callback call on standard output:
//
//     ready <pid>
//     <callback number> <member> [<value>]      e.g. "2 OnSpeedChanged 7", "1 OnStopSpeech"
//
// Voice names are printed in UTF-8, Booleans and numbers in decimal. It ends when its standard
// input closes or reads "quit", removing its callbacks first; "remove" removes them and goes on.
//
//     bus_receiver [callbacks]     (default 1)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "ipc/qlCommunicationControl/tests/text_callback.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/win/message_queue.h"

namespace {

using namespace vl;

class PrintingCallback final : public bus_test::FullTextCallback {
public:
    explicit PrintingCallback(int number) : n_(number) {}

protected:
    HRESULT Note(const std::string& member, const std::string& value) override {
        std::printf("%d %s%s%s\n", n_, member.c_str(), value.empty() ? "" : " ", value.c_str());
        std::fflush(stdout);
        return S_OK;
    }

private:
    int n_;
};

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    com::ScopedApartment apartment;
    com::ComPtr<IqlCommunicationReceiver> receiver;
    if (const HRESULT hr =
            com::CoCreate(kqlCommunicationReceiverVersionIndependentProgId, receiver);
        FAILED(hr)) {
        std::fprintf(stderr, "bus_receiver: no receiver (0x%08X)\n", unsigned(hr));
        return 1;
    }
    std::vector<LONG> cookies;
    auto removeAll = [&] {
        for (LONG cookie : cookies)
            receiver->RemoveCallback(cookie);
        cookies.clear();
    };
    for (int i = 1; i <= count; ++i) {
        LONG cookie = 0;
        receiver->AddCallback(com::Make<PrintingCallback>(i).get(), &cookie);
        cookies.push_back(cookie);
    }

    // Standard input is read on a thread of its own; this thread pumps messages, which is how the
    // callbacks arrive.
    const win::ThreadId self = win::CurrentThreadId();
    std::thread input([&] {
        std::string line;
        while (std::getline(std::cin, line) && line != "quit") {
            if (line == "remove") win::InvokeOnThread(self, removeAll);
        }
        win::PostThreadMessage(self, win::WM_QUIT, 0, 0);
    });
    std::printf("ready %d\n", int(getpid()));
    std::fflush(stdout);

    win::MSG msg;
    while (win::GetMessage(msg))
        win::DispatchMessage(msg);
    input.join();
    removeAll();
    return 0;
}
