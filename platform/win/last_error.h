// The calling thread's last system error code, as the platform keeps it: layer calls that fail
// set it (a Win32 error number), so a caller that only learns "it failed" can still report why.
// Calls that succeed leave it as it was. The window services (hooks, hot keys, atoms, cursors, the
// clipboard), pipes and page memory set it; files and the registry return their numbers directly.
// And the system's texts for error numbers (FormatMessage).
#pragma once

#include <optional>
#include <string>

#include "platform/base/hresult.h"

namespace vl::win {

// Error numbers of the window services, beside the general ones of platform/base/hresult.h.
constexpr LSTATUS ERROR_BAD_FORMAT = 11;
constexpr LSTATUS ERROR_NOT_SUPPORTED = 50;
constexpr LSTATUS ERROR_MR_MID_NOT_FOUND = 317;
constexpr LSTATUS ERROR_INVALID_ADDRESS = 487;
constexpr LSTATUS ERROR_INVALID_FLAGS = 1004;
constexpr LSTATUS ERROR_NO_ASSOCIATION = 1155;
constexpr LSTATUS ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr LSTATUS ERROR_INVALID_CURSOR_HANDLE = 1402;
constexpr LSTATUS ERROR_INVALID_HOOK_HANDLE = 1404;
constexpr LSTATUS ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr LSTATUS ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
constexpr LSTATUS ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr LSTATUS ERROR_HOTKEY_NOT_REGISTERED = 1419;
constexpr LSTATUS ERROR_INVALID_HOOK_FILTER = 1426;
constexpr LSTATUS ERROR_INVALID_FILTER_PROC = 1427;
constexpr LSTATUS ERROR_INVALID_THREAD_ID = 1444;
constexpr LSTATUS ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

LSTATUS GetLastError();
void SetLastError(LSTATUS error);

// The system's message text for `error` (FORMAT_MESSAGE_FROM_SYSTEM, neutral language), ending
// in CR LF as the platform's texts do; nullopt, and the last error ERROR_MR_MID_NOT_FOUND, for a
// number without a text. Every number the layer reports has one.
std::optional<std::u16string> FormatMessage(LSTATUS error);

}  // namespace vl::win
