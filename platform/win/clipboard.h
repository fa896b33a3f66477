// The clipboard: text, shared by the processes of the user (of one machine root), as the
// platform's clipboard is shared by the programs of a session.
//
//   - One window at a time has it open, in any process: OpenClipboard fails while another holds
//     it (ERROR_ACCESS_DENIED); the thread that opened it reads and writes it and closes it.
//     A process that ends, even by a crash, lets it go.
//   - EmptyClipboard makes the opening window the owner (GetClipboardOwner) and drops every
//     format. Setting one text format replaces that format; the other text format is made from
//     it when asked for (UTF-16 from Windows-1252 and back, "?" for what the code page lacks),
//     as the platform converts CF_TEXT and CF_UNICODETEXT.
//   - Texts end at their first NUL, as the platform's text formats do.
//   - The contents live in a file of the runtime folder, owner-only, written whole (a reader in
//     another process never sees half of it).
// Failures answer false or nullopt and set the last error (last_error.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win/message_types.h"

namespace vl::win {

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// hwnd: the opening window (0: none). Opening it again on the thread that has it open succeeds.
// False when another thread or process has it open (ERROR_ACCESS_DENIED) or hwnd is not a
// window (ERROR_INVALID_WINDOW_HANDLE).
bool OpenClipboard(HWND hwnd);
// False when the calling thread has not opened it (ERROR_CLIPBOARD_NOT_OPEN), for these three.
bool CloseClipboard();
bool EmptyClipboard();
bool SetClipboardText(std::u16string_view text);  // CF_UNICODETEXT
bool SetClipboardTextA(std::string_view ansi);    // CF_TEXT
// The text in that format; nullopt when the calling thread has not opened the clipboard
// (ERROR_CLIPBOARD_NOT_OPEN) or it holds no text (ERROR_SUCCESS).
std::optional<std::u16string> GetClipboardText();
std::optional<std::string> GetClipboardTextA();

// Without opening it.
bool IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();  // the window that emptied it last (0: none); it may be gone since

}  // namespace vl::win
