// The desktop script: what the user does on the model desktop while a program runs, read when the
// program starts from the file that the environment variable VOCALINE_DESKTOP_SCRIPT names.
//
// One step a line: a verb and its arguments, separated by blanks; blank lines and lines that
// start with '#' are skipped. A word that holds blanks (a path, say) is written in double quotes,
// inside which \\, \", \n, \r and \t stand for a backslash, a quote, a line end, a carriage
// return and a tab (QuoteScriptWord writes it so); outside quotes every character is itself. A
// line that cannot be read so (a quote left open, another escape, text right after a closing
// quote) refuses the whole script, as an unknown verb does. The steps run in order on a thread of
// their own, as a user acts beside the program, and a step may wait (for a window to appear, for
// the page to reach its last word). Every wait has a deadline. The desktop's own steps:
//
//   wait MS                   the user waits MS milliseconds
//   point X Y                 the user moves the pointer to that screen pixel
//   click TEXT TITLE...       the user clicks the middle of the control showing TEXT in the window
//                             whose title contains the rest of the line, once one shows
//   double-click              the user double-clicks the left button where the pointer is
//   drag X1 Y1 X2 Y2          the left button goes down at one screen pixel, the pointer moves to
//                             the other in even steps, and the button comes up there
//   wait-window TITLE...      the user waits until a window whose title contains the line shows
//                             (fails after the script's patience, 30 s unless it says)
//   wait-gone TITLE...        the user waits until no window titled exactly the line shows
//                             (fails after the script's patience)
//   tray left|right|double    the user clicks the first icon of the notification area, once there
//                             is one, or double-clicks it with the left button
//   png FILE                  the screen as it is now, once every window has painted what it owes
//                             (the windows whose threads have not answered within 10 s in all
//                             show what they painted last)
//   mark FILE                 makes FILE, empty, for a program beside the script that waits on
//                             the steps before it
//   wait-file FILE MS         the user waits, at most MS milliseconds, until a program beside the
//                             script has made FILE, a file of the user's own (not a link, nor
//                             another user's)
//   chord KEYS                the user presses a key with modifiers, "Ctrl+Alt+R": each of Ctrl,
//                             Alt and Shift joined by "+", in the order pressed, then the key (a
//                             letter, a digit, F1 to F12, or a name `key` takes: Enter, Escape,
//                             Tab, Delete, Home, End, Up, Down, PageUp, PageDown), or modifiers
//                             alone ("Ctrl"); they go down in order, are held as a user holds
//                             them (50 ms, and until the threads that show windows or icons have
//                             run the timers that were due, so a program polling the keys sees
//                             them down) and come up in reverse. The hot key's holder takes the
//                             combination, else the focus of the window in front (keyboard.h)
//   answer save FILE          queues the answer of the next dialog of that kind a program opens:
//   answer font NAME SIZE     the file chosen in a save dialog (a name without a folder is taken
//   answer box BUTTON         in the dialog's folder), the font and its size in points chosen in
//                             a font dialog, the button pressed in a message box (Yes, No, OK,
//                             Cancel, Abort, Retry, Ignore). Queued before the step that opens
//                             the dialog; each kind is taken in the order queued. An answer that
//                             no dialog took by the end of the run is an error the program
//                             reports (UnusedScriptAnswers)
//   patience MS               from then on, a step that looks for what a program is to show, or
//                             waits for a window's thread, and has no milliseconds of its own,
//                             gives up after MS rather than 30 s (ScriptPatience)
//
// The buttons' steps go through the desktop's input (mouse.h, pointer.h): the
// window under the pointer takes them, and the step goes on once that window's thread has taken
// them (fails when it does not within the script's patience). The layers that model other programs
// add theirs with RegisterScriptVerb before the script is read (the model browser's,
// html/browser/browser_script.h; the forms' `press`, `type`, `key` and `pick`,
// forms/forms_script.h). A file naming a verb that nobody registered is refused whole, before any
// step runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/desktop/common_dialogs.h"
#include "platform/win/clock.h"
#include "platform/win/message_types.h"
#include "platform/win/notify_icon.h"
#include "platform/win/window_types.h"

namespace vl::desktop::model {

inline constexpr const char* kDesktopScriptVariable = "VOCALINE_DESKTOP_SCRIPT";

using ScriptArguments = std::vector<std::string>;
// A verb's step, on the script's thread: False with `error` set ends the script there.
using ScriptVerb = std::function<bool(const ScriptArguments& arguments, std::string& error)>;

// Adds a verb (or replaces the one of that name); any thread, before the script is read.
void RegisterScriptVerb(const std::string& name, ScriptVerb verb);

// On a script's thread: how long a step that looks for what a program is to show, and has no
// milliseconds of its own, looks (30 s, or what the script's `patience` step said). Verbs of
// other layers that wait so use it too.
win::Millis ScriptPatience();

struct ScriptStep {
    int line = 0;
    std::string verb;
    ScriptArguments arguments;
};
// The steps of a script's text; nullopt with `error` ("line 3: unknown verb \"jump\"") when a
// line names a verb that is not registered or cannot be read.
std::optional<std::vector<ScriptStep>> ParseScript(std::string_view text, std::string& error);

// `word` as one word of a script's line, whatever it holds: quoted and escaped.
std::string QuoteScriptWord(std::string_view word);

// The visible top-level window titled exactly `title` (the topmost such), or 0: the window a
// step names by its whole title.
win::HWND VisibleWindowTitled(std::u16string_view title);

// The user's drag, as the `drag` step makes it, for other layers' steps: the left button goes
// down at `from` (screen pixels), the pointer moves to `to` in even moves, each once the window
// it went to has taken the one before, and the button comes up there. False with `error` when a
// window did not take the input within the script's patience (the button is let go all the same).
bool ScriptDrag(win::POINT from, win::POINT to, std::string& error);

// A step's whole decimal number of at most nine digits (so that it fits an int), or nullopt.
std::optional<int> ScriptNumber(const std::string& word);

// The click a `tray` step names: left, right or double (the left button twice); nullopt for any
// other word.
std::optional<win::model::IconClick> TrayClickNamed(const std::string& name);

// The keys of a `chord` step: the modifiers (VK_CONTROL, VK_MENU, VK_SHIFT) in the order pressed,
// then the key (0 when the chord is modifiers alone); the reason when the words name no chord.
struct Chord {
    std::vector<win::UINT> modifiers;
    win::UINT key = 0;
    friend bool operator==(const Chord&, const Chord&) = default;
};
Result<Chord, std::string> ChordNamed(std::string_view keys);

// What an `answer` step queues; the reason when its words name no answer.
struct ScriptAnswer {
    enum class Kind { Save, Font, Box };
    Kind kind = Kind::Box;
    std::u16string file{};  // Save
    FontChoice font{};      // Font
    int button = 0;         // Box: a MessageBoxAnswer
    friend bool operator==(const ScriptAnswer&, const ScriptAnswer&) = default;
};
Result<ScriptAnswer, std::string> ScriptAnswerNamed(const ScriptArguments& words);

// The answers that `answer` steps queued and no dialog took, a line each ("line 4: answer box No
// was not taken: no message box asked"); empty when every one was taken. Asked once the program
// beside the script has ended.
std::string UnusedScriptAnswers();

// Called on the script's thread when a step fails, with what Wait will answer: the program beside
// the script can end then instead of waiting for steps that never come.
using ScriptFailed = std::function<void(const std::string& error)>;

// A script running on its own thread; the object waits for it when it ends.
class ScriptRun {
public:
    explicit ScriptRun(std::vector<ScriptStep> steps, ScriptFailed onFailure = {});
    ~ScriptRun();
    ScriptRun(const ScriptRun&) = delete;
    ScriptRun& operator=(const ScriptRun&) = delete;

    // Waits until every step has run or one failed; "" when all ran, else "line N: " and why,
    // which the failing step has also written to standard error.
    std::string Wait();

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Reads and starts the script that the variable names: null when it is not set; null with
// `error` set when the file cannot be read or names an unknown verb.
std::unique_ptr<ScriptRun> StartScriptFromEnvironment(std::string& error,
                                                      ScriptFailed onFailure = {});

}  // namespace vl::desktop::model
