// Message boxes. A box is modal (modal_box.h): it disables its owner, pumps the calling thread's
// messages while it waits (timers keep ticking), and ends with the button its answer names.
//
// On the model desktop nobody clicks: each box takes the next answer that a test or the run
// scenario queued: a button at once, a button after a time on the layer's clock, or a wait for
// somebody to press a button (PressMessageBoxButton, from another thread or a timer). With no
// answer queued the box ends at once with its default button. Every box is recorded when it is
// shown (owner, caption, text, style, buttons) and its answer when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/message_types.h"

namespace vl::desktop {

// Style: one button set, one icon and one default button, added together.
enum MessageBoxStyle : std::uint32_t {
    kOkOnly = 0,
    kOkCancel = 1,
    kAbortRetryIgnore = 2,
    kYesNoCancel = 3,
    kYesNo = 4,
    kRetryCancel = 5,
    kCritical = 16,
    kQuestion = 32,
    kExclamation = 48,
    kInformation = 64,
    kDefaultButton1 = 0,
    kDefaultButton2 = 256,
    kDefaultButton3 = 512,
    kApplicationModal = 0,
    kSystemModal = 4096,
};

// Answers: the button that closed the box.
enum MessageBoxAnswer : int {
    kOk = 1,
    kCancel = 2,
    kAbort = 3,
    kRetry = 4,
    kIgnore = 5,
    kYes = 6,
    kNo = 7
};

struct MessageBoxRecord {
    std::u16string caption;
    std::u16string text;
    std::uint32_t style = 0;
    int answer = 0;  // 0 while the box is up
    win::HWND owner = 0;
    std::vector<int> buttons;  // from left to right
};

// Shows a box owned by `owner` (0: none) and returns the button that closed it. A box whose loop
// takes WM_QUIT ends with its default button.
int MessageBox(win::HWND owner, std::u16string_view text, std::u16string_view caption,
               std::uint32_t style);
// The same without an owner (the forms language's MsgBox).
int ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption);

// The buttons of a style, in order from left to right, and the default one.
std::vector<int> ButtonsOf(std::uint32_t style);
int DefaultButtonOf(std::uint32_t style);

// The model desktop's side, for tests and the run scenario.
namespace model {
// The next box ends with `answer`: at once, or once `after` has passed on the layer's clock.
void QueueMessageBoxAnswer(int answer);
void QueueMessageBoxAnswer(int answer, win::Millis after);
// The next box waits until somebody presses one of its buttons.
void QueueMessageBoxWait();
// The answers queued (waits too) and not yet taken by a box.
std::size_t MessageBoxAnswersLeft();
// Presses `answer` on the latest box still up; false when none is up.
bool PressMessageBoxButton(int answer);
std::vector<MessageBoxRecord> ShownMessageBoxes();
void ResetMessageBoxes();  // forgets the boxes shown and the answers queued
}  // namespace model

}  // namespace vl::desktop
