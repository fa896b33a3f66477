// Small helpers for the window tests: one class per test whose windows are made in one line, and
// a log of the messages they receive.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace vl::win::testing {

// What windows received, as "<title>:<message>" lines, in order, from any thread.
class MessageLog {
public:
    void Add(HWND hwnd, UINT message) {
        std::lock_guard lock(mutex_);
        lines_.push_back(text::ToUtf8(GetWindowText(hwnd)) + ":" + Name(message));
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }
    static std::string Name(UINT message) {
        switch (message) {
            case WM_CREATE:
                return "create";
            case WM_DESTROY:
                return "destroy";
            case WM_NCDESTROY:
                return "ncdestroy";
            case WM_ACTIVATE:
                return "activate";
            case WM_SETFOCUS:
                return "setfocus";
            case WM_KILLFOCUS:
                return "killfocus";
            case WM_SHOWWINDOW:
                return "show";
            case WM_CAPTURECHANGED:
                return "capturechanged";
            case WM_ENTERSIZEMOVE:
                return "entersizemove";
            case WM_EXITSIZEMOVE:
                return "exitsizemove";
            default:
                return std::to_string(message);
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Registers the class "TestWindow" of the calling thread's process; its windows log the messages
// in `logged` and answer everything with DefWindowProc.
inline void RegisterLoggingClass(MessageLog& log, std::vector<UINT> logged,
                                 std::u16string name = u"TestWindow") {
    RegisterClass({name, [&log, logged](HWND h, UINT m, WPARAM w, LPARAM l) {
                       for (const UINT watched : logged)
                           if (m == watched) log.Add(h, m);
                       return DefWindowProc(h, m, w, l);
                   }});
}

struct NewWindow {
    std::u16string title{};
    RECT rect{0, 0, 100, 100};
    HWND parent = 0;
    StyleBits style = WS_VISIBLE;
    StyleBits exStyle = 0;
    HWND owner = 0;
    std::u16string className = u"TestWindow";
};

inline HWND Make(const NewWindow& w) {
    CreateWindowParams params;
    params.className = w.className;
    params.title = w.title;
    params.style = w.style | (w.parent ? WS_CHILD : 0);
    params.exStyle = w.exStyle;
    params.rect = w.rect;
    params.parent = w.parent;
    params.owner = w.owner;
    const HWND hwnd = CreateWindow(params);
    EXPECT_NE(hwnd, 0u) << text::ToUtf8(w.title);
    return hwnd;
}

// A thread that makes a window (of the process's "TestWindow" class unless `make` says otherwise)
// and pumps messages until it is destroyed; Hang stops its pumping until Resume.
class PumpingThread {
public:
    explicit PumpingThread(std::function<HWND()> make) {
        std::promise<std::pair<ThreadId, HWND>> started;
        thread_ = std::thread([this, &started, make] {
            EnsureMessageQueue();
            started.set_value({CurrentThreadId(), make()});
            PumpUntil([this] { return stop_.load(); }, std::nullopt);
        });
        std::tie(id_, window_) = started.get_future().get();
    }
    ~PumpingThread() {
        Resume();
        PostClosure(id_, [this] { stop_ = true; });
        thread_.join();
    }
    ThreadId id() const { return id_; }
    HWND window() const { return window_; }

    // The thread stops pumping (it waits for Resume without looking at its queue).
    void Hang() {
        std::promise<void> hanging;
        PostClosure(id_, [this, &hanging] {
            std::unique_lock lock(mutex_);
            hung_ = true;
            hanging.set_value();
            cv_.wait(lock, [this] { return !hung_; });
        });
        hanging.get_future().wait();
    }
    void Resume() {
        std::lock_guard lock(mutex_);
        hung_ = false;
        cv_.notify_all();
    }

private:
    std::thread thread_;
    ThreadId id_ = 0;
    HWND window_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool hung_ = false;
};

// A test that makes windows of the class "TestWindow" logging `logged`; what the test leaves is
// destroyed after it.
class WindowTest : public ::testing::Test {
protected:
    explicit WindowTest(std::vector<UINT> logged = {}) { RegisterLoggingClass(log, logged); }
    ~WindowTest() override {
        std::vector<HWND> mine;
        EnumWindows([&](HWND h) {
            if (GetWindowThreadProcessId(h).thread == CurrentThreadId()) mine.push_back(h);
            return true;
        });
        for (const HWND h : mine)
            DestroyWindow(h);
        UnregisterClass(u"TestWindow");
    }
    MessageLog log;
};

}  // namespace vl::win::testing
