/*
 * Runs a dialog window as a modal loop on the calling thread and lets any thread end it by its
 * handle. RunModalBox creates the window, subclasses it, disables the owner, lists the box as open
 * and pumps until a press, the deadline or WM_QUIT. PressModalBox looks the handle up in that
 * shared list and posts a private message, which the subclass turns into the result. Scoped
 * objects undo the steps on the way out.
 */
#include "platform/desktop/modal_box.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/desktop/screen.h"
#include "platform/win/message_queue.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::desktop::detail {
namespace {

constexpr std::u16string_view kDialogClass = u"#32770";
constexpr win::UINT kPressMessage = win::WM_USER + 0x7E0;  // wParam: the value pressed
constexpr int kBoxWidth = 360;
constexpr int kBoxHeight = 150;

struct OpenBoxes {
    std::mutex mutex;
    std::vector<win::HWND> boxes;
};

OpenBoxes& Open() {
    static OpenBoxes* open = new OpenBoxes;  // threads may outlive static destruction
    return *open;
}

// In the middle of the owner, or of the work area without one.
win::RECT Placement(win::HWND owner) {
    const win::RECT area = owner ? win::GetWindowRect(owner) : WorkArea();
    // An owner at 0, 0 of 800 by 600 gives x = 220 and y = 225. An owner narrower than the box
    // gives a negative offset, so the box sticks out evenly on both sides.
    const int x = area.left + (area.width() - kBoxWidth) / 2;
    const int y = area.top + (area.height() - kBoxHeight) / 2;
    return {x, y, x + kBoxWidth, y + kBoxHeight};
}

// Keeps a box on the list of open boxes while it lives.
class Listed {
public:
    explicit Listed(win::HWND box) : box_(box) {
        std::lock_guard lock(Open().mutex);
        Open().boxes.push_back(box_);
    }
    ~Listed() {
        std::lock_guard lock(Open().mutex);
        std::erase(Open().boxes, box_);
    }
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;

private:
    win::HWND box_;
};

// The owner's top-level window stays disabled while the box is up.
class OwnerDisabled {
public:
    explicit OwnerDisabled(win::HWND owner) : owner_(owner) {
        // EnableWindow tells whether the window was disabled before the call, hence the negation.
        // A second box over the same owner finds it disabled already and leaves it so when it
        // ends; the first box enables it again.
        if (owner_) wasEnabled_ = !win::EnableWindow(owner_, false);
    }
    ~OwnerDisabled() {
        if (owner_ && wasEnabled_) win::EnableWindow(owner_, true);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    win::HWND owner_;
    bool wasEnabled_ = false;
};

}  // namespace

ModalResult RunModalBox(const ModalBox& box, std::optional<win::Millis> scriptedAfter,
                        const std::function<void(win::HWND)>& shown) {
    const win::Deadline due =
        scriptedAfter ? win::Deadline(win::Now() + *scriptedAfter) : std::nullopt;
    const win::HWND owner = box.owner ? win::GetAncestor(box.owner, win::GA_ROOT) : 0;
    win::RegisterClass({std::u16string(kDialogClass), nullptr});  // false: the process has it

    struct Pressed {
        bool done = false;
        int value = 0;
    };
    // The subclass handler shares ownership, so the value lives as long as either side needs it.
    // It needs no lock: a press arrives as a posted message, so the handler and the finished test
    // both run on the box's thread.
    auto pressed = std::make_shared<Pressed>();
    win::ScopedWindow window(win::CreateWindow(
        {.className = std::u16string(kDialogClass),
         .title = box.title,
         .style = win::WS_POPUP | win::WS_CAPTION | win::WS_SYSMENU,
         .exStyle = win::WS_EX_DLGMODALFRAME | (box.systemModal ? win::WS_EX_TOPMOST : 0),
         .rect = Placement(owner),
         .owner = owner}));
    if (!window) return {ModalEnd::Scripted, 0};
    win::Subclass answers(window,
                          [pressed](win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l,
                                    const win::WndProc& next) -> win::LRESULT {
                              if (m == kPressMessage) {
                                  pressed->done = true;
                                  pressed->value = int(w);
                                  return 1;
                              }
                              if (m == win::WM_CLOSE) return 0;  // only an answer ends a box
                              return win::CallWindowProc(next, h, m, w, l);
                          });
    // Destruction runs in reverse: the box leaves the open list, the owner is enabled, and the
    // window goes last. The owner must be enabled before the window goes, because a disabled
    // window cannot be activated in its place.
    OwnerDisabled disabled(owner);
    Listed listed(window);
    win::ShowWindow(window, win::SW_SHOW);
    if (shown) shown(window);

    auto finished = [&] { return pressed->done || (due && win::Now() >= *due); };
    const bool ended = win::PumpUntil(finished, due);
    // Tested first, so a press that was handled counts even if the deadline has passed as well.
    if (pressed->done) return {ModalEnd::Pressed, pressed->value};
    return {ended ? ModalEnd::Scripted : ModalEnd::Quit, 0};
}

bool PressModalBox(win::HWND box, int value) {
    {
        std::lock_guard lock(Open().mutex);
        if (std::find(Open().boxes.begin(), Open().boxes.end(), box) == Open().boxes.end())
            return false;
    }
    // True means only that the press was posted; the box ends later, when its own thread handles
    // the message.
    return win::PostMessage(box, kPressMessage, win::WPARAM(value), 0);
}

std::vector<win::HWND> OpenModalBoxes() {
    std::lock_guard lock(Open().mutex);
    return Open().boxes;
}

}  // namespace vl::desktop::detail
