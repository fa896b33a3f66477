#include "platform/desktop/desktop_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/result.h"
#include "platform/base/text.h"
#include "platform/base/thread_name.h"
#include "platform/desktop/desktop_script_steps.h"
#include "platform/desktop/mouse.h"
#include "platform/desktop/pointer.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/notify_icon.h"
#include "platform/win/unique_fd.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::desktop::model {
namespace {

using script_steps::kScriptLookAgain;
using script_steps::kScriptShowTime;
using script_steps::ScriptTitle;
thread_local win::Millis scriptPatience = kScriptShowTime;
thread_local int scriptLine = 0;

// Looks until `found` answers something, or the time is up (then 0).
template <class Find>
auto LookFor(Find found) -> decltype(found()) {
    const auto deadline = win::Now() + scriptPatience;
    for (;;) {
        if (const auto result = found()) return result;
        if (win::Now() >= deadline) return {};
        win::Sleep(kScriptLookAgain);
    }
}

// Whether `path` names a file of the user's own: a file, not a link, that this process's user owns,
// as the descriptor opened shows it.
bool IsUsersOwnFile(const std::string& path) {
    const win::UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    return file && ::fstat(file.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// A visible window under a visible top-level window whose title contains `title`, whose text is
// `text`; 0 when none.
win::HWND FindControl(const std::u16string& title, const std::u16string& text) {
    win::HWND control = 0;
    win::EnumWindows([&](win::HWND top) {
        if (!win::IsWindowVisible(top) ||
            win::GetWindowText(top).find(title) == std::u16string::npos)
            return true;
        win::EnumChildWindows(top, [&](win::HWND child) {
            if (win::IsWindowVisible(child) && win::GetWindowText(child) == text) control = child;
            return control == 0;
        });
        return control == 0;
    });
    return control;
}

// A visible top-level window whose title contains `title`; 0 when none.
win::HWND FindWindowTitled(const std::u16string& title) {
    win::HWND found = 0;
    win::EnumWindows([&](win::HWND top) {
        if (win::IsWindowVisible(top) &&
            win::GetWindowText(top).find(title) != std::u16string::npos)
            found = top;
        return found == 0;
    });
    return found;
}

// What a quoted word writes as a backslash and a letter.
struct Escape {
    char character;
    char letter;
};
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'"', '"'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}};

// The words of one line: split at blanks, a word in double quotes taken whole with its escapes
// (desktop_script.h); the reason when the line cannot be read so.
Result<std::vector<std::string>, std::string> ScriptLineWords(std::string_view line) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    std::vector<std::string> words;
    std::size_t at = 0;
    for (;;) {
        while (at < line.size() && blank(line[at]))
            ++at;
        if (at == line.size()) return words;
        std::string word;
        if (line[at] != '"') {
            while (at < line.size() && !blank(line[at]))
                word += line[at++];
            words.push_back(std::move(word));
            continue;
        }
        // Each turn takes a character of the line, which ends.
        for (++at;; ++at) {
            if (at == line.size()) return Failure(std::string("a quote is not closed"));
            const char c = line[at];
            if (c == '"') break;
            if (c != '\\') {
                word += c;
                continue;
            }
            if (++at == line.size()) return Failure(std::string("a quote is not closed"));
            const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                             [&](const Escape& e) { return e.letter == line[at]; });
            if (escape == std::end(kEscapes))
                return Failure("a quoted word takes \\\\, \\\", \\n, \\r or \\t, not \\" +
                               std::string(1, line[at]));
            word += escape->character;
        }
        ++at;
        if (at < line.size() && !blank(line[at]))
            return Failure(std::string("a closing quote is followed by text"));
        words.push_back(std::move(word));
    }
}

}  // namespace

win::HWND VisibleWindowTitled(std::u16string_view title) {
    win::HWND found = 0;
    win::EnumWindows([&](win::HWND top) {
        if (win::IsWindowVisible(top) && win::GetWindowText(top) == title) found = top;
        return found == 0;
    });
    return found;
}

std::optional<int> ScriptNumber(const std::string& word) {
    if (word.empty() || word.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<win::model::IconClick> TrayClickNamed(const std::string& name) {
    if (name == "left") return win::model::IconClick::Left;
    if (name == "right") return win::model::IconClick::Right;
    if (name == "double") return win::model::IconClick::LeftDouble;
    return std::nullopt;
}

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, ScriptVerb> verbs;

    Registry() {
        // patience MS: each later step that looks for what a program is to show, and has no
        // milliseconds of its own, looks for MS rather than 30 s (a caller that bounds the run
        // itself gives a loaded machine the time it takes).
        verbs["patience"] = [](const ScriptArguments& a, std::string& error) {
            const auto ms = a.size() == 1 ? ScriptNumber(a[0]) : std::nullopt;
            if (!ms || *ms == 0) return error = "patience takes milliseconds", false;
            scriptPatience = win::Millis(*ms);
            return true;
        };
        verbs["wait"] = [](const ScriptArguments& a, std::string& error) {
            const auto ms = a.size() == 1 ? ScriptNumber(a[0]) : std::nullopt;
            if (!ms) return error = "wait takes milliseconds", false;
            win::Sleep(win::Millis(*ms));
            return true;
        };
        verbs["point"] = [](const ScriptArguments& a, std::string& error) {
            const auto x = a.size() == 2 ? ScriptNumber(a[0]) : std::nullopt;
            const auto y = a.size() == 2 ? ScriptNumber(a[1]) : std::nullopt;
            if (!x || !y) return error = "point takes a screen pixel: X Y", false;
            model::MovePointer({*x, *y});
            return true;
        };
        // click TEXT TITLE...: the user clicks the middle of a control with that text in a
        // window whose title contains the rest of the line.
        verbs["click"] = [](const ScriptArguments& a, std::string& error) {
            if (a.size() < 2)
                return error = "click takes a control's text and a window title", false;
            const std::string title = ScriptTitle(a, 1);
            const win::HWND control =
                LookFor([&] { return FindControl(text::FromUtf8(title), text::FromUtf8(a[0])); });
            if (!control) return error = "no \"" + a[0] + "\" shows in \"" + title + "\"", false;
            const win::RECT r = win::GetWindowRect(control);
            model::MovePointer({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
            model::Click();
            return script_steps::InputTakenAtPointer(error);
        };
        // wait-window TITLE...: the user waits until a window whose title contains the line
        // shows (a program's own window, once its start is done).
        verbs["wait-window"] = [](const ScriptArguments& a, std::string& error) {
            if (a.empty()) return error = "wait-window takes a window title", false;
            const std::string title = ScriptTitle(a, 0);
            if (!LookFor([&] { return FindWindowTitled(text::FromUtf8(title)); }))
                return error = "no window titled \"" + title + "\" shows", false;
            return true;
        };
        // mark FILE: makes FILE, empty, so that a program beside the script (a test that drives
        // an extension, say) learns that the steps before it are done. A symbolic link in its
        // place is not followed: it would make the mark empty whatever file the link names.
        verbs["mark"] = [](const ScriptArguments& a, std::string& error) {
            if (a.size() != 1) return error = "mark takes a file", false;
            const int fd =
                ::open(a[0].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd < 0) return error = "cannot make " + a[0] + ": " + std::strerror(errno), false;
            ::close(fd);
            return true;
        };
        // wait-file FILE MS: the user waits until FILE is there (made by a program beside the
        // script once its own steps are done), for at most MS milliseconds: a program beside the
        // script that hangs must not keep the run from its end. Only a file of the user's own is
        // the signal: in a folder where others may make files, theirs (or a link) is not.
        verbs["wait-file"] = [](const ScriptArguments& a, std::string& error) {
            const auto ms = a.size() == 2 ? ScriptNumber(a[1]) : std::nullopt;
            if (!ms) return error = "wait-file takes a file and milliseconds", false;
            const auto deadline = win::Now() + win::Millis(*ms);
            while (!IsUsersOwnFile(a[0])) {
                if (win::Now() >= deadline)
                    return error = a[0] + " was not made within " + a[1] + " ms", false;
                win::Sleep(kScriptLookAgain);
            }
            return true;
        };
        // tray left|right|double: the user clicks the first icon of the notification area, or
        // double-clicks it with the left button.
        verbs["tray"] = [](const ScriptArguments& a, std::string& error) {
            const auto click = a.size() == 1 ? TrayClickNamed(a[0]) : std::nullopt;
            if (!click) return error = "tray takes left, right or double", false;
            const auto icon = LookFor([] {
                const auto icons = win::model::NotifyIcons();
                return icons.empty() ? std::optional<win::model::NotifyIcon>()
                                     : std::optional(icons.front());
            });
            if (!icon) return error = "no icon shows in the notification area", false;
            win::model::ClickNotifyIcon(icon->hwnd, icon->id, *click);
            return true;
        };
        script_steps::AddPointerAndScreenSteps(verbs);
        script_steps::AddKeyboardAndAnswerSteps(verbs);
    }
};

Registry& Verbs() {
    static Registry registry;
    return registry;
}

std::optional<ScriptVerb> FindVerb(const std::string& name) {
    Registry& registry = Verbs();
    std::lock_guard lock(registry.mutex);
    const auto found = registry.verbs.find(name);
    if (found == registry.verbs.end()) return std::nullopt;
    return found->second;
}

}  // namespace

win::Millis ScriptPatience() {
    return scriptPatience;
}

int script_steps::CurrentScriptLine() {
    return scriptLine;
}

void RegisterScriptVerb(const std::string& name, ScriptVerb verb) {
    Registry& registry = Verbs();
    std::lock_guard lock(registry.mutex);
    registry.verbs[name] = std::move(verb);
}

std::optional<std::vector<ScriptStep>> ParseScript(std::string_view text, std::string& error) {
    std::vector<ScriptStep> steps;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        // A comment is skipped before it is split: what it says (a lone quote, say) is not read.
        const std::size_t first = line.find_first_not_of(" \t\r\v\f");
        if (first == std::string_view::npos || line[first] == '#') continue;
        auto words = ScriptLineWords(line);
        if (!words) return fail(words.error());
        ScriptStep step{.line = number,
                        .verb = words->front(),
                        .arguments = {words->begin() + 1, words->end()}};
        if (!FindVerb(step.verb)) return fail("unknown verb \"" + step.verb + "\"");
        steps.push_back(std::move(step));
    }
    return steps;
}

std::string QuoteScriptWord(std::string_view word) {
    std::string quoted = "\"";
    for (const char c : word) {
        const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                         [&](const Escape& e) { return e.character == c; });
        if (escape == std::end(kEscapes)) {
            quoted += c;
        } else {
            quoted += '\\';
            quoted += escape->letter;
        }
    }
    return quoted + '"';
}

struct ScriptRun::State {
    std::thread thread;
    std::string result;
};

ScriptRun::ScriptRun(std::vector<ScriptStep> steps, ScriptFailed onFailure)
    : state_(std::make_shared<State>()) {
    state_->thread = std::thread(
        [state = state_.get(), steps = std::move(steps), onFailure = std::move(onFailure)] {
            NameThisThread("model-script");
            for (const ScriptStep& step : steps) {
                std::string error;
                scriptLine = step.line;
                const auto verb = FindVerb(step.verb);
                if (verb && (*verb)(step.arguments, error)) continue;
                state->result = "line " + std::to_string(step.line) + ": " + error;
                // Said at once: the program beside the script may wait for steps that now never
                // come.
                std::fprintf(stderr, "desktop script, %s\n", state->result.c_str());
                if (onFailure) onFailure(state->result);
                return;
            }
        });
}

ScriptRun::~ScriptRun() {
    Wait();
}

std::string ScriptRun::Wait() {
    if (state_->thread.joinable()) state_->thread.join();
    return state_->result;
}

std::unique_ptr<ScriptRun> StartScriptFromEnvironment(std::string& error, ScriptFailed onFailure) {
    const char* path = std::getenv(kDesktopScriptVariable);
    if (!path || !*path) return nullptr;
    const auto text = win::files::ReadHostFile(path);
    if (!text) {
        error = std::string("cannot read the desktop script ") + path;
        return nullptr;
    }
    auto steps = ParseScript(*text, error);
    if (!steps) {
        error = std::string(path) + ", " + error;
        return nullptr;
    }
    return std::make_unique<ScriptRun>(std::move(*steps), std::move(onFailure));
}

}  // namespace vl::desktop::model
