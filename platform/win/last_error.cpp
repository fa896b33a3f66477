/*
 * Holds the last error number of each thread and supplies the message text for a number. Failing
 * calls of the layer store their number with SetLastError, and the same thread reads it back with
 * GetLastError. FormatMessage depends on that state only when it fails: it takes the number as an
 * argument and looks it up in a constant table.
 */
#include "platform/win/last_error.h"

#include <string_view>

#include "platform/win/pipe.h"

namespace vl::win {
namespace {

// One value per thread, so no lock is needed, and a failure on one thread cannot be seen from
// another. A new thread starts with ERROR_SUCCESS.
thread_local LSTATUS tLastError = ERROR_SUCCESS;

// The text is a view of a string literal, which lives as long as the program, so the table copies
// nothing.
struct MessageText {
    LSTATUS error;
    std::u16string_view text;
};

// The platform's English texts for the numbers this layer reports, in number order.
constexpr MessageText kMessageTexts[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY,
     u"Not enough memory resources are available to process this command."},
    {ERROR_BAD_FORMAT, u"An attempt was made to load a program with an incorrect format."},
    {ERROR_INVALID_DATA, u"The data is invalid."},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device."},
    {ERROR_SHARING_VIOLATION,
     u"The process cannot access the file because it is being used by another process."},
    {ERROR_NOT_SUPPORTED, u"The request is not supported."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, u"The pipe has been ended."},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long."},
    {ERROR_PIPE_BUSY, u"All pipe instances are busy."},
    {ERROR_PIPE_NOT_CONNECTED, u"No process is on the other end of the pipe."},
    {ERROR_MORE_DATA, u"More data is available."},
    {ERROR_NO_MORE_ITEMS, u"No more data is available."},
    {ERROR_NOT_OWNER, u"Attempt to release mutex not owned by caller."},
    {ERROR_INVALID_ADDRESS, u"Attempt to access invalid address."},
    {ERROR_MR_MID_NOT_FOUND,
     u"The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_OPERATION_ABORTED,
     u"The I/O operation has been aborted because of either a thread exit or an application "
     u"request."},
    {ERROR_INVALID_FLAGS, u"Invalid flags."},
    {ERROR_BADDB, u"The configuration registry database is corrupt."},
    {ERROR_BADKEY, u"The configuration registry key is invalid."},
    {ERROR_KEY_DELETED,
     u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_NO_ASSOCIATION,
     u"No application is associated with the specified file for this operation."},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle."},
    {ERROR_INVALID_CURSOR_HANDLE, u"Invalid cursor handle."},
    {ERROR_INVALID_HOOK_HANDLE, u"Invalid hook handle."},
    {ERROR_WINDOW_OF_OTHER_THREAD, u"Invalid window; it belongs to other thread."},
    {ERROR_HOTKEY_ALREADY_REGISTERED, u"Hot key is already registered."},
    {ERROR_CLIPBOARD_NOT_OPEN, u"Thread does not have a clipboard open."},
    {ERROR_HOTKEY_NOT_REGISTERED, u"Hot key is not registered."},
    {ERROR_INVALID_HOOK_FILTER, u"Invalid hook procedure type."},
    {ERROR_INVALID_FILTER_PROC, u"Invalid hook procedure."},
    {ERROR_INVALID_THREAD_ID, u"Invalid thread identifier."},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
    {ERROR_RESOURCE_NAME_NOT_FOUND,
     u"The specified resource name cannot be found in the image file."},
};

}  // namespace

// Reading does not reset the value: it stays until the next SetLastError on this thread, so it
// tells something only after a call that reported failure.
LSTATUS GetLastError() {
    return tLastError;
}

void SetLastError(LSTATUS error) {
    tLastError = error;
}

// Searches from the start and does not rely on the number order. The answer is a fresh string
// ending in a line break, so ERROR_ACCESS_DENIED gives "Access is denied." followed by CR and LF.
// Placeholders such as %1 are returned as they stand, not filled in.
std::optional<std::u16string> FormatMessage(LSTATUS error) {
    for (const auto& entry : kMessageTexts)
        if (entry.error == error) return std::u16string(entry.text) + u"\r\n";
    // This overwrites the thread's last error, so a caller that still needs the earlier number
    // must keep its own copy. A successful look-up leaves it alone.
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return std::nullopt;
}

}  // namespace vl::win
