// The desktop script's own steps beside the reading of its lines (desktop_script.h): for
// desktop_script.cpp and desktop_script_steps.cpp only.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/desktop/desktop_script.h"
#include "platform/win/clock.h"

namespace vl::desktop::model::script_steps {

// How long a step looks for a window or an icon that a starting program is to show, and how long
// it waits for a program to take the user's input, unless the script's `patience` step says.
inline constexpr win::Millis kScriptShowTime{30'000};
inline constexpr win::Millis kScriptLookAgain{50};

// The script's patience as a message says it: "30 s", "1500 ms".
std::string PatienceText();

// The arguments from `first` on, as the line had them: a window title.
std::string ScriptTitle(const ScriptArguments& a, std::size_t first);

// The user's input at the pointer is taken once the thread of the window under the pointer has
// handled what was posted to it; false with `error` when it did not within the show time.
bool InputTakenAtPointer(std::string& error);

// The line of the step running on this thread (0 outside a script's run).
int CurrentScriptLine();

// Adds the steps of the keyboard and of the dialogs' answers: `chord` and `answer`.
void AddKeyboardAndAnswerSteps(std::map<std::string, ScriptVerb>& verbs);

// Adds the steps of the pointer, the screen's pictures and windows that go: `png`,
// `double-click`, `drag` and `wait-gone`.
void AddPointerAndScreenSteps(std::map<std::string, ScriptVerb>& verbs);

}  // namespace vl::desktop::model::script_steps
