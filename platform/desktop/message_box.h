// Message boxes. On the model desktop nobody clicks: every box shown is recorded (caption, text,
// style) and answered with the next answer that a test queued, or, when none is queued, with the
// box's default button.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    int answer = 0;
};

// Shows a box and returns the button that closed it.
int ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption);

// The buttons of a style, in order from left to right.
std::vector<int> ButtonsOf(std::uint32_t style);

// The model desktop's side, for tests and the run scenario.
namespace model {
void QueueMessageBoxAnswer(int answer);
std::vector<MessageBoxRecord> ShownMessageBoxes();
void ResetMessageBoxes();  // forgets the boxes shown and the answers queued
}  // namespace model

}  // namespace vl::desktop
