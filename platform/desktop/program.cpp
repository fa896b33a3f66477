#include "platform/desktop/program.h"

#include <atomic>
#include <future>

#include "platform/base/thread_name.h"
#include "platform/win/message_queue.h"
#include "platform/win/window_messages.h"

namespace vl::desktop::model {
namespace {

// Above the largest process id Linux gives (2^22), so no real process has one of these.
constexpr win::ProcessId kFirstModelledProcess = 0x00400000;
std::atomic<win::ProcessId> gNextProcess{kFirstModelledProcess + 1};

}  // namespace

Program::Program(std::u16string name) : name_(std::move(name)), process_(gNextProcess++) {
    std::promise<win::ThreadId> started;
    runner_ = std::thread([this, &started] {
        NameThisThread("model-program");
        win::model::PlayProcess(process_);
        win::EnsureMessageQueue();
        started.set_value(win::CurrentThreadId());
        win::PumpUntil([this] { return stop_; }, std::nullopt);
    });
    thread_ = started.get_future().get();
}

Program::~Program() {
    Resume();
    win::PostClosure(thread_, [this] { stop_ = true; });
    runner_.join();
}

void Program::Run(const std::function<void()>& work) {
    win::InvokeOnThread(thread_, work);
}

win::HWND Program::CreateWindow(win::CreateWindowParams params) {
    win::HWND hwnd = 0;
    Run([&] {
        win::RegisterClass(
            {params.className, [this](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
                 return Procedure(h, m, w, l);
             }});  // false when the program has the class already
        hwnd = win::CreateWindow(params);
    });
    return hwnd;
}

void Program::Answer(win::HWND hwnd, win::UINT message, Handler handler) {
    std::lock_guard lock(mutex_);
    handlers_[{hwnd, message}] = std::move(handler);
}

std::vector<Program::Message> Program::Received(win::HWND hwnd) const {
    std::lock_guard lock(mutex_);
    const auto it = received_.find(hwnd);
    return it == received_.end() ? std::vector<Message>{} : it->second;
}

win::LRESULT Program::Procedure(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                                win::LPARAM lParam) {
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        received_[hwnd].push_back({message, wParam, lParam});
        if (const auto it = handlers_.find({hwnd, message}); it != handlers_.end())
            handler = it->second;
    }
    return handler ? handler(hwnd, message, wParam, lParam)
                   : win::DefWindowProc(hwnd, message, wParam, lParam);
}

void Program::Hang() {
    {
        std::lock_guard lock(mutex_);
        if (hung_) return;
    }
    std::promise<void> hanging;
    win::PostClosure(thread_, [this, &hanging] {
        std::unique_lock lock(mutex_);
        hung_ = true;
        hanging.set_value();
        resumed_.wait(lock, [this] { return !hung_; });
    });
    hanging.get_future().wait();
}

void Program::Resume() {
    std::lock_guard lock(mutex_);
    hung_ = false;
    resumed_.notify_all();
}

}  // namespace vl::desktop::model
