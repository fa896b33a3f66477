#include "setup/FirstRun/Navigate.h"

#include <optional>
#include <string>

#include "platform/http/url.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window_types.h"

namespace vl::firstrun {

namespace {

// The program part of a registered command, or nothing when it has neither a leading quotation
// mark nor a blank.
std::optional<std::u16string> BrowserOf(std::u16string_view command) {
    if (command.starts_with(u'"')) {
        // Up to the closing quotation mark: a quoted "%1" after it is not part of the program.
        const std::size_t closing = command.find(u'"', 1);
        if (closing == std::u16string_view::npos) return std::u16string(command.substr(1));
        return std::u16string(command.substr(1, closing - 1));
    }
    const std::size_t blank = command.find(u' ');
    if (blank == std::u16string_view::npos) return std::nullopt;
    return std::u16string(command.substr(0, blank));
}

}  // namespace

void Navigate(win::HWND owner, std::u16string_view address) {
    namespace reg = win::registry;
    if (!http::IsWebAddress(address)) return;
    const std::optional<std::u16string> command =
        reg::ReadString(reg::HKEY_CLASSES_ROOT, u"http\\shell\\open\\command", u"");
    if (!command) {
        win::ShellExecute(owner, u"open", address, u"", u"", win::SW_SHOWNORMAL);
        return;
    }
    const std::optional<std::u16string> browser = BrowserOf(*command);
    if (!browser) return;
    win::ShellExecute(owner, u"open", *browser, win::QuotedForCommandLine(address), u"",
                      win::SW_SHOWNORMAL);
}

}  // namespace vl::firstrun
