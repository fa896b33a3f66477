/*
 * Answers each message box from a queue of scripted answers and records what was shown. MessageBox
 * takes the front of the queue, adds a record, runs the modal loop, then turns the way the loop
 * ended into a button and completes the record. One mutex guards the records, the queue and the
 * list of boxes still up, since presses and queueing may come from other threads.
 */
#include "platform/desktop/message_box.h"

#include <deque>
#include <mutex>
#include <optional>

#include "platform/desktop/modal_box.h"

namespace vl::desktop {
namespace {

struct ScriptedAnswer {
    int answer = 0;
    std::optional<win::Millis> after;  // nullopt: wait for a press
};

struct State {
    std::mutex mutex;
    std::vector<MessageBoxRecord> shown;
    std::deque<ScriptedAnswer> answers;
    std::vector<win::HWND> boxes;  // of the boxes still up, the latest last
};

State& Boxes() {
    static State* state = new State;  // threads may outlive static destruction
    return *state;
}

}  // namespace

// The low four bits choose the set. A value without a case gets a single kOk, so the list is never
// empty and DefaultButtonOf can always index it.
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

// Bits 8 to 11 give the default button's position in the list. Style 259 (kYesNoCancel +
// kDefaultButton2) gives 1, which is kNo; style 516 (kYesNo + kDefaultButton3) gives 2, past the
// end of two buttons, so the first, kYes, is used.
int DefaultButtonOf(std::uint32_t style) {
    const auto buttons = ButtonsOf(style);
    const std::size_t preferred = (style >> 8) & 0xF;
    return buttons[preferred < buttons.size() ? preferred : 0];
}

int MessageBox(win::HWND owner, std::u16string_view text, std::u16string_view caption,
               std::uint32_t style) {
    auto& boxes = Boxes();
    ScriptedAnswer script{DefaultButtonOf(style), win::Millis(0)};
    std::size_t index = 0;
    {
        // The lock must be released before the box runs: the loop pumps messages, and a timer that
        // shows another box or presses this one takes the same mutex.
        std::lock_guard lock(boxes.mutex);
        if (!boxes.answers.empty()) {
            script = boxes.answers.front();
            boxes.answers.pop_front();
        }
        index = boxes.shown.size();
        boxes.shown.push_back(
            {std::u16string(caption), std::u16string(text), style, 0, owner, ButtonsOf(style)});
    }
    win::HWND thisBox = 0;
    auto shown = [&](win::HWND box) {
        thisBox = box;
        std::lock_guard lock(boxes.mutex);
        boxes.boxes.push_back(box);
    };
    const auto result = detail::RunModalBox({.owner = owner,
                                             .title = std::u16string(caption),
                                             .systemModal = (style & kSystemModal) != 0},
                                            script.after, shown);
    int answer = DefaultButtonOf(style);
    if (result.end == detail::ModalEnd::Scripted) answer = script.answer;
    if (result.end == detail::ModalEnd::Pressed) answer = result.pressed;
    std::lock_guard lock(boxes.mutex);
    if (index < boxes.shown.size()) boxes.shown[index].answer = answer;
    std::erase(boxes.boxes, thisBox);
    return answer;
}

int ShowMessageBox(std::u16string_view text, std::uint32_t style, std::u16string_view caption) {
    return MessageBox(0, text, caption, style);
}

namespace model {

void QueueMessageBoxAnswer(int answer) {
    QueueMessageBoxAnswer(answer, win::Millis(0));
}

void QueueMessageBoxAnswer(int answer, win::Millis after) {
    auto& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    boxes.answers.push_back({answer, after});
}

void QueueMessageBoxWait() {
    auto& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    boxes.answers.push_back({0, std::nullopt});
}

std::size_t MessageBoxAnswersLeft() {
    auto& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    return boxes.answers.size();
}

bool PressMessageBoxButton(int answer) {
    // A copy is walked, so this mutex is not held while PressModalBox takes its own. A box that
    // has closed since the copy gives false, and the next older one is tried.
    std::vector<win::HWND> up;
    {
        auto& boxes = Boxes();
        std::lock_guard lock(boxes.mutex);
        up = boxes.boxes;
    }
    for (auto it = up.rbegin(); it != up.rend(); ++it)
        if (detail::PressModalBox(*it, answer)) return true;
    return false;
}

std::vector<MessageBoxRecord> ShownMessageBoxes() {
    auto& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    return boxes.shown;
}

void ResetMessageBoxes() {
    auto& boxes = Boxes();
    std::lock_guard lock(boxes.mutex);
    // The list of boxes still up is left alone, as each box removes its own handle when it ends.
    boxes.shown.clear();
    boxes.answers.clear();
}

}  // namespace model
}  // namespace vl::desktop
