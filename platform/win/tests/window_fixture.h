// Small helpers for the window tests: one class per test whose windows are made in one line, and
// a log of the messages they receive.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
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

struct Spec {
    std::u16string title{};
    RECT rect{0, 0, 100, 100};
    HWND parent = 0;
    StyleBits style = WS_VISIBLE;
    StyleBits exStyle = 0;
    HWND owner = 0;
    std::u16string className = u"TestWindow";
};

inline HWND Make(const Spec& spec) {
    CreateWindowParams params;
    params.className = spec.className;
    params.title = spec.title;
    params.style = spec.style | (spec.parent ? WS_CHILD : 0);
    params.exStyle = spec.exStyle;
    params.rect = spec.rect;
    params.parent = spec.parent;
    params.owner = spec.owner;
    const HWND hwnd = CreateWindow(params);
    EXPECT_NE(hwnd, 0u) << text::ToUtf8(spec.title);
    return hwnd;
}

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
