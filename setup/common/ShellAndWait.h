// Starts a program and waits until it ends, dispatching the calling thread's window messages
// meanwhile.
#pragma once

#include <string_view>

#include "platform/win/message_types.h"

namespace vl::setup {

// Opens `program` with `parameters`, its working folder being the program's own folder, shown
// normally and owned by `owner`. True when the program was started and has ended; false when the
// start was refused or failed.
bool ShellExecuteWait(win::HWND owner, std::u16string_view program, std::u16string_view parameters);

}  // namespace vl::setup
