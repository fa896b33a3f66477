#include "app/shell/ErrorHandling.h"

#include "app/shell/Debug.h"
#include "app/shell/Program.h"
#include "app/shell/modMain.h"
#include "platform/base/text.h"

namespace vl::app {
namespace {

// Stores the text and answers whether there is something to show (HasMessage).
bool StoreMessage(Program& program, std::u16string text) {
    program.state.modMain.gstrMessage = std::move(text);
    return modMain::HasMessage(program);
}

}  // namespace

void ShowMessage(Program& program, std::u16string text) {
    if (StoreMessage(program, std::move(text))) program.ShowMessageWindow();
}

void LogMessage(Program& program, std::u16string text) {
    if (StoreMessage(program, std::move(text)))
        Debug::WriteLog(program, program.state.modMain.gstrMessage);
}

std::u16string DescribeError(std::u16string_view where, const vb::ErrorInfo& error) {
    return std::u16string(where) + u": error " + text::FromUtf8(std::to_string(error.number)) +
           u" (" + error.source + u"): " + error.description;
}

void LogUncontained(Program& program, std::u16string_view where,
                    const vb::ErrorInfo& error) noexcept {
    try {
        Debug::WriteLog(program, DescribeError(where, error));
    } catch (...) {
        // A log that fails has nowhere else to go.
    }
}

}  // namespace vl::app
