// Other programs on the model desktop (the browser, the PDF viewer, the word processor...). Each
// plays a process of its own, with a process id that no real process has, and runs one
// user-interface thread that pumps messages, so that messages sent to its windows behave as
// messages to another program's windows do: they run on its thread, the sender waits, and they
// wait for ever, or time out, while the program hangs.
//
// Usage:
//   desktop::model::Program browser(u"iexplore.exe");
//   const auto ie = desktop::model::BuildInternetExplorer(browser, u"Page", {0, 0, 800, 600});
//   browser.Answer(ie.document, html, [](auto...) { return 1; });
//   browser.Hang();   // from now on it does not pump
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/window.h"

namespace vl::desktop::model {

class Program {
public:
    explicit Program(std::u16string name);
    // Ends the program's thread (resuming it when it hangs); its windows go with it.
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    const std::u16string& name() const { return name_; }
    win::ProcessId processId() const { return process_; }
    win::ThreadId threadId() const { return thread_; }

    // Runs `work` on the program's thread and waits for it (the program must not hang).
    void Run(const std::function<void()>& work);

    // Creates a window of the program on its thread, registering its class in the program the
    // first time the name is used. Every message the window gets is recorded (Received) and
    // answered by the handler given to Answer for it, else by DefWindowProc.
    win::HWND CreateWindow(win::CreateWindowParams params);

    using Handler = std::function<win::LRESULT(win::HWND, win::UINT, win::WPARAM, win::LPARAM)>;
    // How `hwnd` answers `message` from now on.
    void Answer(win::HWND hwnd, win::UINT message, Handler handler);

    struct Message {
        win::UINT message;
        win::WPARAM wParam;
        win::LPARAM lParam;
    };
    // What `hwnd` has received so far, oldest first.
    std::vector<Message> Received(win::HWND hwnd) const;

    // The program stops pumping messages until Resume (it waits on something else); after 5 s
    // on the layer's clock its windows count as hung.
    void Hang();
    void Resume();

private:
    win::LRESULT Procedure(win::HWND hwnd, win::UINT message, win::WPARAM wParam,
                           win::LPARAM lParam);

    const std::u16string name_;
    const win::ProcessId process_;
    win::ThreadId thread_ = 0;
    std::thread runner_;
    bool stop_ = false;  // read and written on the program's thread

    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    bool hung_ = false;
    std::map<std::pair<win::HWND, win::UINT>, Handler> handlers_;
    std::map<win::HWND, std::vector<Message>> received_;
};

}  // namespace vl::desktop::model
