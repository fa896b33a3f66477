// XPLogEntryPointError: the library's report of a failed export or thread, for a developer
// watching the debugger output. Each line is one piece of output, so that reports of several
// threads interleave line by line and never inside a line.
#include <cstdio>
#include <string>

#include "ipc/XpBridge/XpBridge.h"
#include "platform/base/text.h"
#include "platform/win/clock.h"
#include "platform/win/debug_output.h"
#include "platform/win/last_error.h"

namespace {

constexpr std::size_t kLineBufferSize = 260;

void Output(std::u16string_view text) {
    vl::win::OutputDebugString(text);
}

// "label0x<upper-case hexadecimal>\r\n", cut to the platform's line buffer.
void OutputHexLine(const char* label, std::uint32_t value) {
    char line[kLineBufferSize];
    std::snprintf(line, sizeof line, "%s0x%X\r\n", label, value);
    Output(vl::text::FromUtf8(line));
}

}  // namespace

void XPLogEntryPointError(LONG hr, const OLECHAR* function) {
    if (SUCCEEDED(hr)) return;
    const LSTATUS systemError = vl::win::GetLastError();
    const std::u16string stars(57, u'*');
    Output(u"\r\n" + stars + u"\r\n");
    Output(u"An error has occured in function: ");
    Output(function ? std::u16string_view(function) : std::u16string_view());
    Output(u"\r\n");
    OutputHexLine("Tick count: ", vl::win::TickCount());
    OutputHexLine("Error Code: ", std::uint32_t(hr));
    if (hr == E_UNEXPECTED) OutputHexLine("System Error Code: ", std::uint32_t(systemError));
    Output(stars + u"\r\n");
}
