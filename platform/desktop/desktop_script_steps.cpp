#include "platform/desktop/desktop_script_steps.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/text.h"
#include "platform/desktop/common_dialogs.h"
#include "platform/desktop/keyboard.h"
#include "platform/desktop/message_box.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screen_image.h"
#include "platform/desktop/thread_turn.h"
#include "platform/win/notify_icon.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::desktop::model {
namespace {

struct KeyName {
    const char* name;
    win::UINT vk;
};
// The modifiers a chord holds, and the keys with names (those the forms' `key` step takes).
constexpr KeyName kModifiers[] = {{"Ctrl", VK_CONTROL}, {"Alt", VK_MENU}, {"Shift", VK_SHIFT}};
constexpr KeyName kNamedKeys[] = {
    {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB}, {"Delete", 0x2E},
    {"Home", 0x24},       {"End", 0x23},         {"Up", VK_UP},   {"Down", VK_DOWN},
    {"PageUp", 0x21},     {"PageDown", 0x22},
};
constexpr KeyName kButtons[] = {{"Yes", kYes},       {"No", kNo},       {"OK", kOk},
                                {"Cancel", kCancel}, {"Abort", kAbort}, {"Retry", kRetry},
                                {"Ignore", kIgnore}};

template <std::size_t N>
std::optional<win::UINT> Named(const KeyName (&table)[N], std::string_view name) {
    for (const KeyName& k : table)
        if (text::EqualsNoCaseAnsi(name, k.name)) return k.vk;
    return std::nullopt;
}

// A key a chord ends with: a letter, a digit, F1 to F12 or a named key.
std::optional<win::UINT> ChordKey(std::string_view name) {
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return win::UINT(std::toupper(static_cast<unsigned char>(name[0])));
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        const auto n = ScriptNumber(std::string(name.substr(1)));
        if (n && *n >= 1 && *n <= 12 && name[1] != '0') return VK_F1 + win::UINT(*n - 1);
    }
    return Named(kNamedKeys, name);
}

// A number of points: digits, and a fraction after a dot.
std::optional<double> Points(const std::string& word) {
    const std::size_t dot = word.find('.');
    const auto whole = ScriptNumber(word.substr(0, dot));
    if (!whole) return std::nullopt;
    if (dot == std::string::npos) return *whole;
    const std::string fraction = word.substr(dot + 1);
    const auto part = ScriptNumber(fraction);
    if (!part || fraction.size() > 3) return std::nullopt;
    double scale = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i)
        scale *= 10;
    return *whole + *part / scale;
}

// What the `answer` steps queued, in order, to tell which were never taken.
struct QueuedAnswer {
    ScriptAnswer::Kind kind;
    int line;
    std::string words;
};
struct QueuedAnswers {
    std::mutex mutex;
    std::vector<QueuedAnswer> queued;
};
QueuedAnswers& Queued() {
    static auto* queued = new QueuedAnswers;  // threads may outlive static destruction
    return *queued;
}

// The threads that show a window or an icon: those whose programs may poll the keys.
std::set<win::ThreadId> ShowingThreads() {
    std::set<win::ThreadId> threads;
    win::EnumWindows([&](win::HWND top) {
        if (win::IsWindowVisible(top)) threads.insert(win::GetWindowThreadProcessId(top).thread);
        return true;
    });
    for (const auto& icon : win::model::NotifyIcons())
        threads.insert(win::GetWindowThreadProcessId(icon.hwnd).thread);
    if (const win::HWND target = detail::KeyboardTarget())
        threads.insert(win::GetWindowThreadProcessId(target).thread);
    threads.erase(0);
    return threads;
}

}  // namespace

Result<Chord, std::string> ChordNamed(std::string_view keys) {
    Chord chord;
    std::size_t at = 0;
    // Each turn takes a part of the words up to the next "+", which moves on.
    for (;;) {
        const std::size_t plus = keys.find('+', at);
        const std::string_view part =
            keys.substr(at, plus == std::string_view::npos ? plus : plus - at);
        const bool last = plus == std::string_view::npos;
        if (part.empty())
            return Failure("a chord names its keys joined by \"+\", \"Ctrl+Alt+R\": \"" +
                           std::string(keys) + "\" has an empty one");
        if (const auto modifier = Named(kModifiers, part)) {
            if (std::ranges::find(chord.modifiers, *modifier) != chord.modifiers.end())
                return Failure("a chord holds " + std::string(part) + " once");
            chord.modifiers.push_back(*modifier);
        } else if (const auto key = ChordKey(part)) {
            if (!last)
                return Failure("a chord's key (" + std::string(part) +
                               ") comes after its modifiers");
            chord.key = *key;
        } else {
            return Failure(
                "a chord takes Ctrl, Alt and Shift, then a letter, a digit, F1 to F12, "
                "Enter, Escape, Tab, Delete, Home, End, Up, Down, PageUp or PageDown, "
                "not \"" +
                std::string(part) + "\"");
        }
        if (last) return chord;
        at = plus + 1;
    }
}

Result<ScriptAnswer, std::string> ScriptAnswerNamed(const ScriptArguments& a) {
    const std::string usage = "answer takes save FILE, font NAME SIZE or box BUTTON";
    if (a.empty()) return Failure(usage);
    if (a[0] == "save") {
        if (a.size() != 2 || a[1].empty()) return Failure(std::string("answer save takes a file"));
        return ScriptAnswer{.kind = ScriptAnswer::Kind::Save, .file = text::FromUtf8(a[1])};
    }
    if (a[0] == "font") {
        const auto size = a.size() == 3 ? Points(a[2]) : std::nullopt;
        if (a.size() != 3 || a[1].empty() || !size || *size <= 0)
            return Failure(std::string(
                "answer font takes a font's name and its size in points, \"Arial 12\""));
        return ScriptAnswer{.kind = ScriptAnswer::Kind::Font,
                            .font = {.name = text::FromUtf8(a[1]), .size = *size}};
    }
    if (a[0] == "box") {
        const auto button = a.size() == 2 ? Named(kButtons, a[1]) : std::nullopt;
        if (!button)
            return Failure(std::string(
                "answer box takes a button: Yes, No, OK, Cancel, Abort, Retry or Ignore"));
        return ScriptAnswer{.kind = ScriptAnswer::Kind::Box, .button = int(*button)};
    }
    return Failure(usage);
}

std::string UnusedScriptAnswers() {
    struct Kind {
        ScriptAnswer::Kind kind;
        std::size_t left;
        const char* asked;
    };
    const Kind kinds[] = {
        {ScriptAnswer::Kind::Save, SaveFileAnswersLeft(), "no save dialog"},
        {ScriptAnswer::Kind::Font, FontAnswersLeft(), "no font dialog"},
        {ScriptAnswer::Kind::Box, MessageBoxAnswersLeft(), "no message box"},
    };
    std::vector<std::pair<int, std::string>> unused;
    auto& queued = Queued();
    std::lock_guard lock(queued.mutex);
    for (const Kind& k : kinds) {
        // Each kind is taken in the order queued: those left are the last of it.
        std::size_t left = k.left;
        for (auto it = queued.queued.rbegin(); it != queued.queued.rend() && left > 0; ++it) {
            if (it->kind != k.kind) continue;
            --left;
            unused.emplace_back(it->line, "line " + std::to_string(it->line) + ": answer " +
                                              it->words + " was not taken: " + k.asked +
                                              " asked for it");
        }
    }
    std::ranges::sort(unused);
    std::string report;
    for (const auto& [line, text] : unused)
        report += (report.empty() ? "" : "\n") + text;
    return report;
}

namespace script_steps {
namespace {

// How long a picture waits for a window's thread to paint what it owes: a thread that does not
// answer by then (a program busy in a long step) shows what it painted last.
constexpr win::Millis kPaintTime{10'000};
// The moves between a drag's two ends.
constexpr int kDragMoves = 8;

// How long a chord's keys are held before the programs are waited for: a user's press; and the
// rounds of each showing thread's queue the keys are held for, more than a program's timers.
constexpr win::Millis kChordHold{50};
constexpr int kChordRounds = 32;

}  // namespace

bool InputTakenAtPointer(std::string& error) {
    const win::HWND target = detail::MouseTarget(GetCursorPos());
    if (!target) return true;
    if (TakeTurnOnWindowThread(target, ScriptPatience()) == TurnTaken::TimedOut)
        return error =
                   "the window under the pointer did not take the input within " + PatienceText(),
               false;
    return true;
}

}  // namespace script_steps

bool ScriptDrag(win::POINT from, win::POINT to, std::string& error) {
    using script_steps::InputTakenAtPointer;
    MovePointer(from);
    if (!InputTakenAtPointer(error)) return false;
    PressButton(MouseButton::Left);
    bool taken = true;
    for (int i = 1; i <= script_steps::kDragMoves && taken; ++i) {
        taken = InputTakenAtPointer(error);
        if (taken)
            MovePointer({from.x + (to.x - from.x) * i / script_steps::kDragMoves,
                         from.y + (to.y - from.y) * i / script_steps::kDragMoves});
    }
    taken = taken && InputTakenAtPointer(error);
    ReleaseButton(MouseButton::Left);  // also when the drag failed: no button is left held
    return taken && InputTakenAtPointer(error);
}

namespace script_steps {

std::string PatienceText() {
    const auto ms = ScriptPatience().count();
    return ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s";
}

std::string ScriptTitle(const ScriptArguments& a, std::size_t first) {
    std::string title;
    for (std::size_t i = first; i < a.size(); ++i)
        title += (i > first ? " " : "") + a[i];
    return title;
}

void AddKeyboardAndAnswerSteps(std::map<std::string, ScriptVerb>& verbs) {
    // chord KEYS: the user presses the modifiers in order and the key, holds them, and lets go.
    verbs["chord"] = [](const ScriptArguments& a, std::string& error) {
        if (a.size() != 1) return error = "chord takes keys joined by \"+\": Ctrl+Alt+R", false;
        const auto chord = ChordNamed(a[0]);
        if (!chord) return error = chord.error(), false;
        for (const win::UINT m : chord->modifiers)
            PressKey(m);
        if (chord->key) PressKey(chord->key);
        // Held as a user holds them: the programs take the keys, and those that poll the
        // keyboard on a timer see them down.
        win::Sleep(kChordHold);
        const auto deadline = win::Now() + ScriptPatience();
        std::string late;
        for (const win::ThreadId thread : ShowingThreads()) {
            const auto left = std::max(
                win::Millis(0), std::chrono::duration_cast<win::Millis>(deadline - win::Now()));
            if (TakeRoundsOn(thread, kChordRounds, left) == TurnTaken::TimedOut)
                late = "a program did not take the keys " + a[0] + " within " + PatienceText();
        }
        if (chord->key) ReleaseKey(chord->key);
        for (auto it = chord->modifiers.rbegin(); it != chord->modifiers.rend(); ++it)
            ReleaseKey(*it);
        for (const win::ThreadId thread : ShowingThreads())
            if (TakeTurnOn(thread, {}, ScriptPatience()) == TurnTaken::TimedOut && late.empty())
                late = "a program did not take the keys " + a[0] + " coming up within " +
                       PatienceText();
        if (!late.empty()) return error = late, false;
        return true;
    };
    // answer save FILE | font NAME SIZE | box BUTTON: the next dialog of that kind ends so.
    verbs["answer"] = [](const ScriptArguments& a, std::string& error) {
        const auto answer = ScriptAnswerNamed(a);
        if (!answer) return error = answer.error(), false;
        {
            auto& queued = Queued();
            std::lock_guard lock(queued.mutex);
            queued.queued.push_back({answer->kind, CurrentScriptLine(), ScriptTitle(a, 0)});
        }
        switch (answer->kind) {
            case ScriptAnswer::Kind::Save:
                QueueSaveFileAnswer(answer->file);
                break;
            case ScriptAnswer::Kind::Font:
                QueueFontAnswer(answer->font);
                break;
            case ScriptAnswer::Kind::Box:
                QueueMessageBoxAnswer(answer->button);
                break;
        }
        return true;
    };
}

void AddPointerAndScreenSteps(std::map<std::string, ScriptVerb>& verbs) {
    // png FILE: the screen as it is now, once every window has painted what it owes.
    verbs["png"] = [](const ScriptArguments& a, std::string& error) {
        if (a.size() != 1) return error = "png takes a file", false;
        for (const win::HWND late : PaintWhatIsOwed(kPaintTime))
            std::fprintf(stderr, "desktop script: \"%s\" did not paint within %lld ms\n",
                         text::ToUtf8(win::GetWindowText(late)).c_str(),
                         static_cast<long long>(kPaintTime.count()));
        if (!SaveScreenAsPng(a[0])) return error = "cannot write " + a[0], false;
        return true;
    };
    // double-click: the user double-clicks the left button where the pointer is.
    verbs["double-click"] = [](const ScriptArguments& a, std::string& error) {
        if (!a.empty()) return error = "double-click takes nothing: it acts at the pointer", false;
        DoubleClick();
        return InputTakenAtPointer(error);
    };
    // drag X1 Y1 X2 Y2: the left button goes down at one screen pixel, the pointer moves to the
    // other in even steps, and the button comes up there. As a hand does, each move comes once the
    // window it went to has taken the one before: a window that follows the pointer has moved.
    verbs["drag"] = [](const ScriptArguments& a, std::string& error) {
        std::vector<int> at;
        for (const std::string& word : a)
            if (const auto n = ScriptNumber(word)) at.push_back(*n);
        if (a.size() != 4 || at.size() != 4)
            return error = "drag takes two screen pixels: X1 Y1 X2 Y2", false;
        return ScriptDrag({at[0], at[1]}, {at[2], at[3]}, error);
    };
    // wait-gone TITLE...: the user waits until no window titled exactly so shows.
    verbs["wait-gone"] = [](const ScriptArguments& a, std::string& error) {
        if (a.empty()) return error = "wait-gone takes a window title", false;
        const std::string title = ScriptTitle(a, 0);
        const std::u16string wanted = text::FromUtf8(title);
        const auto deadline = win::Now() + ScriptPatience();
        while (VisibleWindowTitled(wanted)) {
            if (win::Now() >= deadline)
                return error = "\"" + title + "\" still shows after " + PatienceText(), false;
            win::Sleep(kScriptLookAgain);
        }
        return true;
    };
}

}  // namespace script_steps
}  // namespace vl::desktop::model
