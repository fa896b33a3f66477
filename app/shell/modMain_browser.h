// modMain's browser, Office and window helpers: opening an address in the user's browser, the
// host of an address, the selection of a Word or Excel document shown in a browser window, the
// PDF monitor's binding, stopping all reading, counting loaded forms, recognising windows by
// class and title, listing windows and encoding text for a query string. All of it runs on the
// program's user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/message_types.h"

namespace vl::forms {
class Form;
}
namespace vl::app {
class Program;
}

namespace vl::app::modMain {

// Where the default browser's command lives (HKEY_CLASSES_ROOT).
inline constexpr std::u16string_view kBrowserCommandKey = u"http\\shell\\open\\command";
// Opens the address with the default browser's executable, the address as its one argument
// whatever blanks or quotes it holds. Nothing happens without a browser command; a command
// whose executable cannot be told apart (no quotes, no blank) is an error, logged.
void OpenURL(Program& program, forms::Form& owner, const std::u16string& address);
// The part between "//" and the next "/" (ports and user names stay); "" on error.
std::u16string HostFromURL(Program& program, const std::u16string& address);

// "Word", "Excel" or "" by the first browser window hosting an Office document.
std::u16string GetOfficeDocumentType(Program& program);
// gstrOfficeText := the selection of the Word document (glngSelectionKind 0) or the Excel cells
// (1) shown in a browser window whose address may be read; the toolbar follows.
void GetOfficeSelection(Program& program);
// The site check for an Office document's address.
bool ValidateOfficeURL(Program& program, const std::u16string& host, const std::u16string& url);

// Binds the PDF monitor (made on first use) to the browser window, unless the PDF reading
// plug-in is installed or the PDF reader is not a compatible version.
void BindPdfWatch(Program& program, win::HWND window);
// Stops all reading.
void StopAll(Program& program);
// The loaded forms of that name, letter case ignored.
std::int32_t CountLoadedForms(std::u16string_view name);

// --- Window tests: 0 for 0, and for a window that is not one.
inline constexpr std::u16string_view kIEServerClass = u"Internet Explorer_Server";
// The browser's document window for a document window or a browser frame ("IEFrame").
win::HWND GetIEServerWindow(Program& program, win::HWND window);
// The nearest document window at or above `window`, which is left at the window reached.
win::HWND FindIEServerAncestor(Program& program, win::HWND& window);
// The window when its class name holds "Mozilla".
win::HWND IsFirefoxWindow(Program& program, win::HWND window);
// The window when its title holds "Vocaline PDF" or its class "Adobe" or "Acrobat" (exact case).
win::HWND IsPDFWindow(Program& program, win::HWND window);
std::u16string GetWindowTitle(win::HWND window);
// The window's descendants (every top-level window for 0), in enumeration order.
std::vector<win::HWND> ListWindows(win::HWND window);

// Letters and digits stay, a blank becomes "+", every other character "%" and two upper-case hex
// digits of its Windows-1252 code; a character that Windows-1252 lacks gives each of its UTF-8
// bytes so.
std::u16string URLEncode(std::u16string_view text);

}  // namespace vl::app::modMain
