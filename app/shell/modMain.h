// modMain: the program's start and the small procedures that the rest of the main program calls
// everywhere. Everything runs on the program's user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/win/message_types.h"
#include "platform/win/registry.h"

namespace vl::app {
class Program;
}

namespace vl::app::modMain {

// The single-instance mutex: created initially owned and never released, in the user's local
// namespace, so a second user can run the program at the same time.
inline constexpr std::u16string_view kAppMutexName = u"QuillonVocaline_APPLICATION_MUTEX";
// Below the application-data folder, created in this order.
inline constexpr std::u16string_view kDataFolderLevels[] = {
    u"\\Quillon Systems", u"\\Quillon Systems\\Vocaline", u"\\Quillon Systems\\Vocaline\\6.0"};
inline constexpr std::int32_t CSIDL_APPDATA = 26;

// The start: refuses Windows older than XP (a message box, then the end), ends at once when
// another copy runs in the user's logon, notes Windows 8, sets up the data folder, notes
// FFPlay.dat and loads the main form, whose load builds the rest; it returns after that load.
// When the single-instance mutex cannot be made at all, start-up ends with one line naming the
// cause (Program::reportFailure) and exit status 1, since a second copy could otherwise run.
// Any error is logged and Main returns; the program then lives while its main form is loaded.
void Main(Program& program);

bool IsWindows8();

// gstrDataFolder := the application-data folder + "\Quillon Systems\Vocaline\6.0", each missing
// level created in order; empty when the application-data folder does not exist. A level that
// cannot be created is logged and gstrDataFolder keeps its previous value.
void SetDataFolder(Program& program);
// The path of a special folder of the machine model: CSIDL_APPDATA, the one the program asks for;
// empty for any other.
std::u16string GetSpecialFolderPath(win::HWND owner, std::int32_t csidl);
// SetDataFolder again, then whether FFPlay.dat is a normal file there (a hidden or system file
// of that name does not count, nor a folder).
bool FFPlayExists(Program& program);

enum class Instance { First, AnotherCopyRuns, Failed };
// Creates the single-instance mutex, initially owned, and keeps it in ghAppMutex. Failed, with
// *error set, when it could not be created at all.
Instance CreateAppMutex(Program& program, std::u16string_view name, LSTATUS* error = nullptr);
void CloseAppMutex(Program& program);

// A string value of an open key, up to its first NUL; empty when the value is missing or is not
// a REG_SZ (no caller reads another type through it).
std::u16string QueryRegistryValue(win::registry::HKEY key, std::u16string_view name);
// The same below a root; empty on any failure.
std::u16string ReadRegistryValue(win::registry::HKEY root, std::u16string_view subkey,
                                 std::u16string_view name);

// Where the start-with-Windows command lives: HKCU, this key, this value.
inline constexpr std::u16string_view kRunKey = u"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::u16string_view kRunValue = u"VirtualVocaline";
// The installation folder: HKLM, this key, the string value "Path".
inline constexpr std::u16string_view kInstallKey = u"Software\\OrvexVocaline";
// The executable the start-with-Windows command names: by the installation's language code
// ("sw" and "n" have programs of their own), on Windows 8 and later the program folder's
// VLspeak4, otherwise the installation folder's Vocaline. With no installation folder recorded
// it is the program folder's VLspeak4 whatever the code.
std::u16string AutoStartProgram(Program& program);
// Writes the quoted command (on) or deletes the value (off). False when the command cannot be
// written, or an existing value cannot be deleted; True when it is in place or gone (deleting a
// value that is not there is no failure).
bool SetAutoStart(Program& program, bool on);

// Brings the window to the front with the keyboard focus, sharing the foreground thread's input
// for the moment when it belongs to another thread. True when the focus call reported a window.
bool ForceForeground(win::HWND window);

// Unloads every loaded message window, then answers whether gstrMessage holds more than blanks.
bool HasMessage(Program& program);

// Takes the spoken-word highlight off (the highlight control's unhighlight) and puts the system
// cursors back.
void ResetHighlight(Program& program);

// Six upper-case hexadecimal digits, red first: the colour number's low byte, then the next two.
std::u16string ColourToHex(std::int32_t colour);

// The window it is given (its callers pass the main form's), 0 for 0.
win::HWND GetOwnWindow(win::HWND window);

}  // namespace vl::app::modMain
