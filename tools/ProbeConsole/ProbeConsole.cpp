/*
 * Commands from standard input are read on a separate thread and handed to the form's thread,
 * where they run among its window messages. Each line is split at its first blank, matched against
 * the built-in `png` and then the probe's own commands, and any refusal that comes back is printed
 * under the command's name. A shared flag, cleared once the form has unloaded, tells both the
 * reader and late commands to stop. The remaining helpers check arguments and word the refusals.
 */
#include "tools/ProbeConsole/ProbeConsole.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/win/message_queue.h"

namespace vl::probe {

void PrintLine(std::string_view line) {
    // One lock covers all three writes, so lines from different threads cannot mix and a newline
    // stays with its text.
    static std::mutex printing;
    std::lock_guard lock(printing);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Result<int, std::string> WholeNumber(std::string_view text, int least, int most,
                                     std::string_view what) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must use up the whole text: "12x" stops at the x and is refused, as are "+5", " 5"
    // and a number too large for int.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < least ||
        value > most)
        return Failure("takes " + std::string(what) + ", a whole number from " +
                       std::to_string(least) + " to " + std::to_string(most) + ", not \"" +
                       std::string(text) + "\"");
    return value;
}

Refusal Wait(const std::string& milliseconds) {
    const auto ms = WholeNumber(milliseconds, 0, kLongestWaitMs, "milliseconds");
    if (!ms) return ms.error();
    win::PumpMessagesFor(win::Millis(*ms));
    return std::nullopt;
}

Refusal NoArgument(const std::string& rest) {
    if (rest.empty()) return std::nullopt;
    return "takes no argument, not \"" + rest + "\"";
}

std::string OneOf(const std::vector<std::string>& allowed) {
    std::string text;
    // For {"a", "b", "c"} the separators are "", ", " and " or ", giving "a, b or c"; a single
    // entry takes the first case and gets none.
    for (std::size_t i = 0; i < allowed.size(); ++i)
        text += (i == 0 ? "" : i + 1 == allowed.size() ? " or " : ", ") + allowed[i];
    return text;
}

namespace {

// The command and the rest of the line, split at the first blank.
std::pair<std::string, std::string> Split(const std::string& line) {
    const auto blank = line.find(' ');
    if (blank == std::string::npos) return {line, {}};
    // Only one blank is dropped, so a second one stays at the front of the argument.
    return {line.substr(0, blank), line.substr(blank + 1)};
}

// `png FILE`, every probe's.
Refusal SaveForm(forms::Form& form, const std::string& file) {
    if (file.empty()) return "takes the PNG file to write";
    if (!forms::SaveAsPng(form, std::filesystem::path(file))) return "cannot write " + file;
    PrintLine("Saved " + file);
    return std::nullopt;
}

void RunCommand(forms::Form& form, const std::vector<Command>& commands, const std::string& line) {
    const auto [name, rest] = Split(line);
    if (name.empty()) return;
    Refusal refusal;
    // Tested before the probe's list, so a probe's own command of this name would never run.
    if (name == "png") {
        refusal = SaveForm(form, rest);
    } else {
        const auto command = std::find_if(commands.begin(), commands.end(),
                                          [&](const Command& c) { return c.name == name; });
        if (command == commands.end()) {
            std::string known = "png, quit";
            for (const Command& c : commands)
                known += ", " + c.name;
            std::cerr << "unknown command: " << name << "; the commands: " << known << std::endl;
            return;
        }
        refusal = command->run(rest);
    }
    if (refusal) std::cerr << name << ": " << *refusal << std::endl;
}

}  // namespace

void RunUntilUnloaded(forms::Form& form, std::vector<Command> commands) {
    win::EnsureMessageQueue();
    const win::ThreadId formThread = win::CurrentThreadId();
    // Whether the form's thread still takes commands; the reader may outlive the loop below when
    // the form unloads by other means, blocked in a read that never ends.
    auto open = std::make_shared<std::atomic<bool>>(true);
    auto run = [&form, commands = std::move(commands), open](const std::string& line) {
        // Checked again here because a line may arrive after the form has unloaded, and `form` is
        // held only by reference.
        if (!*open) return;
        if (line == "quit") {
            form.Unload();
            return;
        }
        // A command that throws ends only its own line, and the exception stays out of the message
        // loop.
        try {
            RunCommand(form, commands, line);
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
        // The end of input counts as a quit, unless the form has already gone.
        if (*open) win::InvokeOnThread(formThread, [&] { run("quit"); });
    });
    win::PumpUntil([&] { return !form.IsLoaded(); }, std::nullopt);
    *open = false;
    // Joining could block until another line is typed; the reader keeps its own copies of `run`
    // and `open`.
    if (reader.joinable()) reader.detach();
}

}  // namespace vl::probe
