// Windows across processes: a process publishes its top-level windows in the machine's runtime
// folder and listens on a socket of its own there, so that the user's other processes can find
// them by class and title and send or post messages to them. docs/window-messages.md specifies
// the folder, the entries and the protocol for peers. Inside platform/win only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/window_messages.h"

namespace vl::win::remote {

// Announces a window of this process (again, when its title changed), starting the listener the
// first time. Withdraw takes the announcement back.
void Publish(HWND hwnd, std::u16string_view className, std::u16string_view title);
void Withdraw(HWND hwnd);

struct Published {
    HWND hwnd = 0;
    ProcessId process = 0;
    std::u16string className;
    std::u16string title;
};
// The windows that other living processes of the machine root have published, in no particular
// order.
std::vector<Published> OtherProcessesWindows();
std::optional<Published> FindPublished(HWND hwnd);

// Which messages may cross: WM_COPYDATA and the private range from WM_USER up.
bool MayCross(UINT message);

// Delivers to another process's window and waits for its answer. The flags and the time-out
// (nullopt: none) travel with the message and the receiving process applies them; the sender
// waits for the answer on the real clock, the time-out and 5 seconds at most.
SendResult Send(const Published& target, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                std::optional<std::uint32_t> timeoutMs);
bool Post(const Published& target, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace vl::win::remote
