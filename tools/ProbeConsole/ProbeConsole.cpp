#include "tools/ProbeConsole/ProbeConsole.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/message_queue.h"

namespace vl::probe {

void PrintLine(std::string_view line) {
    static std::mutex printing;
    std::lock_guard lock(printing);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

namespace {

// The command and the rest of the line, split at the first blank.
std::pair<std::string, std::string> Split(const std::string& line) {
    const auto blank = line.find(' ');
    if (blank == std::string::npos) return {line, {}};
    return {line.substr(0, blank), line.substr(blank + 1)};
}

void RunCommand(forms::Form& form, const CommandHandler& handler, const std::string& line) {
    const auto [command, rest] = Split(line);
    if (command.empty()) return;
    if (command == "png") {
        if (rest.empty()) {
            std::cerr << "png: which file?" << std::endl;
        } else if (forms::SaveAsPng(form, std::filesystem::path(rest))) {
            PrintLine("Saved " + rest);
        } else {
            std::cerr << "png: cannot write " << rest << std::endl;
        }
        return;
    }
    if (!handler || !handler(command, rest)) std::cerr << "unknown command: " << line << std::endl;
}

}  // namespace

void RunUntilUnloaded(forms::Form& form, CommandHandler handler) {
    win::EnsureMessageQueue();
    const win::ThreadId formThread = win::CurrentThreadId();
    // Whether the form's thread still takes commands; the reader may outlive the loop below when
    // the form unloads by other means, blocked in a read that never ends.
    auto open = std::make_shared<std::atomic<bool>>(true);
    auto run = [&form, handler, open](const std::string& line) {
        if (!*open) return;
        if (line == "quit") {
            form.Unload();
            return;
        }
        try {
            RunCommand(form, handler, line);
        } catch (const std::exception& e) {
            std::cerr << line << ": " << e.what() << std::endl;
        }
    };
    std::thread reader([formThread, run, open] {
        std::string line;
        while (*open && std::getline(std::cin, line)) {
            win::InvokeOnThread(formThread, [&] { run(line); });
            if (line == "quit") return;
        }
        if (*open) win::InvokeOnThread(formThread, [&] { run("quit"); });
    });
    win::PumpUntil([&] { return !form.IsLoaded(); }, std::nullopt);
    *open = false;
    if (reader.joinable()) reader.detach();
}

}  // namespace vl::probe
