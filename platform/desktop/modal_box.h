// The modal loop of message boxes and common dialogs on the model desktop. Nobody clicks there:
// a box's answer comes from a script, at once or after a while, or from a "user" on another
// thread (or a timer of the box's own thread) pressing it.
//
// A box is a dialog window ("#32770", titled as the box) of the calling thread, owned by the
// owner's top-level window, shown and activated; topmost when system-modal. While it is up:
//   - the owner's top-level window is disabled (and enabled again afterwards, when it was
//     enabled before);
//   - the calling thread pumps messages: posted messages, sent messages and timers of the
//     thread run as they come (a timer keeps ticking while a box waits);
//   - it ends when the script's time has come on the layer's clock, when somebody presses it
//     (PressModalBox), or when the loop takes WM_QUIT, which is posted again for the outer loop.
// Then the window is destroyed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/message_types.h"

namespace vl::desktop::detail {

struct ModalBox {
    win::HWND owner = 0;
    std::u16string title;
    bool systemModal = false;
};

enum class ModalEnd { Scripted, Pressed, Quit };
struct ModalResult {
    ModalEnd end = ModalEnd::Scripted;
    int pressed = 0;  // the value given to PressModalBox
};

// Runs the box. `scriptedAfter`: when the script answers (0: at once, without pumping); nullopt
// waits for a press. `shown` is called with the box's window once it is up.
ModalResult RunModalBox(const ModalBox& box, std::optional<win::Millis> scriptedAfter,
                        const std::function<void(win::HWND)>& shown = {});

// Presses an open box from any thread; false when `box` is not an open box.
bool PressModalBox(win::HWND box, int value);
// The open boxes of every thread, the latest last.
std::vector<win::HWND> OpenModalBoxes();

}  // namespace vl::desktop::detail
