#include "platform/desktop/desktop_script_steps.h"

#include <cstdio>
#include <vector>

#include "platform/base/text.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screen_image.h"
#include "platform/desktop/thread_turn.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::desktop::model::script_steps {
namespace {

// How long a picture waits for a window's thread to paint what it owes: a thread that does not
// answer by then (a program busy in a long step) shows what it painted last.
constexpr win::Millis kPaintTime{10'000};
// The moves between a drag's two ends.
constexpr int kDragMoves = 8;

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
        MovePointer({at[0], at[1]});
        if (!InputTakenAtPointer(error)) return false;
        PressButton(MouseButton::Left);
        bool taken = true;
        for (int i = 1; i <= kDragMoves && taken; ++i) {
            taken = InputTakenAtPointer(error);
            if (taken)
                MovePointer({at[0] + (at[2] - at[0]) * i / kDragMoves,
                             at[1] + (at[3] - at[1]) * i / kDragMoves});
        }
        taken = taken && InputTakenAtPointer(error);
        ReleaseButton(MouseButton::Left);  // also when the drag failed: no button is left held
        return taken && InputTakenAtPointer(error);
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

}  // namespace vl::desktop::model::script_steps
