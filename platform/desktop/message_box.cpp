#include "platform/desktop/message_box.h"

#include <deque>
#include <mutex>

namespace vl::desktop {
namespace {

struct State {
    std::mutex mutex;
    std::vector<MessageBoxRecord> shown;
    std::deque<int> answers;
};

State& Boxes() {
    static State state;
    return state;
}

}  // namespace

std::vector<int> ButtonsOf(std::uint32_t style) {
    switch (style & 0xF) {
        case kOkCancel:
            return {kOk, kCancel};
        case kAbortRetryIgnore:
            return {kAbort, kRetry, kIgnore};
        case kYesNoCancel:
            return {kYes, kNo, kCancel};
        case kYesNo:
            return {kYes, kNo};
        case kRetryCancel:
            return {kRetry, kCancel};
        default:
            return {kOk};
    }
}

int ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption) {
    auto& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    int answer = 0;
    if (!boxes.answers.empty()) {
        answer = boxes.answers.front();
        boxes.answers.pop_front();
    } else {
        const auto buttons = ButtonsOf(style);
        const std::size_t preferred = (style >> 8) & 0xF;
        answer = buttons[preferred < buttons.size() ? preferred : 0];
    }
    boxes.shown.push_back({std::u16string(caption), std::u16string(text), style, answer});
    return answer;
}

namespace model {

void QueueMessageBoxAnswer(int answer) {
    auto& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    boxes.answers.push_back(answer);
}

std::vector<MessageBoxRecord> ShownMessageBoxes() {
    auto& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    return boxes.shown;
}

void ResetMessageBoxes() {
    auto& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    boxes.shown.clear();
    boxes.answers.clear();
}

}  // namespace model
}  // namespace vl::desktop
