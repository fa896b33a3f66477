#include "platform/desktop/desktop_script.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/desktop/pointer.h"
#include "platform/win/clock.h"

namespace vl::desktop::model {
namespace {

// A whole decimal number that fits an int, or nullopt.
std::optional<int> Number(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, ScriptVerb> verbs;

    Registry() {
        verbs["wait"] = [](const ScriptArguments& a, std::string& error) {
            const auto ms = a.size() == 1 ? Number(a[0]) : std::nullopt;
            if (!ms) return error = "wait takes milliseconds", false;
            win::Sleep(win::Millis(*ms));
            return true;
        };
        verbs["point"] = [](const ScriptArguments& a, std::string& error) {
            const auto x = a.size() == 2 ? Number(a[0]) : std::nullopt;
            const auto y = a.size() == 2 ? Number(a[1]) : std::nullopt;
            if (!x || !y) return error = "point takes a screen pixel: X Y", false;
            MovePointer({*x, *y});
            return true;
        };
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

void RegisterScriptVerb(const std::string& name, ScriptVerb verb) {
    Registry& registry = Verbs();
    std::lock_guard lock(registry.mutex);
    registry.verbs[name] = std::move(verb);
}

std::optional<std::vector<ScriptStep>> ParseScript(std::string_view text, std::string& error) {
    std::vector<ScriptStep> steps;
    std::istringstream lines{std::string(text)};
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::istringstream words(line);
        ScriptStep step;
        step.line = number;
        if (!(words >> step.verb) || step.verb.starts_with('#')) continue;
        for (std::string word; words >> word;)
            step.arguments.push_back(word);
        if (!FindVerb(step.verb)) {
            error = "line " + std::to_string(number) + ": unknown verb \"" + step.verb + "\"";
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

struct ScriptRun::State {
    std::thread thread;
    std::string result;
};

ScriptRun::ScriptRun(std::vector<ScriptStep> steps) : state_(std::make_shared<State>()) {
    state_->thread = std::thread([state = state_.get(), steps = std::move(steps)] {
        for (const ScriptStep& step : steps) {
            std::string error;
            const auto verb = FindVerb(step.verb);
            if (verb && (*verb)(step.arguments, error)) continue;
            state->result = "line " + std::to_string(step.line) + ": " + error;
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

std::unique_ptr<ScriptRun> StartScriptFromEnvironment(std::string& error) {
    const char* path = std::getenv(kDesktopScriptVariable);
    if (!path || !*path) return nullptr;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file) {
        error = std::string("cannot read the desktop script ") + path;
        return nullptr;
    }
    auto steps = ParseScript(text.str(), error);
    if (!steps) {
        error = std::string(path) + ", " + error;
        return nullptr;
    }
    return std::make_unique<ScriptRun>(std::move(*steps));
}

}  // namespace vl::desktop::model
