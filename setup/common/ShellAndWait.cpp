/*
 * Derives the working folder from the program's path, then starts the program and waits, turning a
 * standard exception into false.
 */
#include "setup/common/ShellAndWait.h"

#include <exception>

#include "platform/win/shell_execute.h"

namespace vl::setup {

bool ShellExecuteWait(win::HWND owner, std::u16string_view program,
                      std::u16string_view parameters) {
    constexpr int kShowNormal = 1;
    try {
        // "C:\App\a.exe" gives "C:\App"; a bare "a.exe" has no backslash and passes an empty
        // folder.
        const auto lastSeparator = program.find_last_of(u'\\');
        const auto folder = lastSeparator == std::u16string_view::npos
                                ? std::u16string_view()
                                : program.substr(0, lastSeparator);
        return win::ShellExecuteAndWait(owner, program, parameters, folder, kShowNormal);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vl::setup
