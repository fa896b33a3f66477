// modHook: the speech cursors and the program's system-wide hooks (the focus WinEvent hook; the
// low-level mouse hook and the call-window hook are modMain's and modSys's, declared below), and
// two window functions used throughout the program. All of it runs on the program's
// user-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/hooks.h"
#include "platform/win/message_types.h"

namespace vl::app {
class Program;
}

namespace vl::app::modHook {

// --- Window functions
// The top-level ancestor reached by following GetParent; the window itself when it has none.
win::HWND GetTopLevelWindow(win::HWND window);
// The window's class name; empty (with the message window showing why) when it cannot be read.
std::u16string GetWindowClass(Program& program, win::HWND window);

// --- The focus hook: records the page address of the focused Firefox document
// The window classes and top-level titles that count as Firefox for the focus hook.
inline constexpr std::array<std::u16string_view, 3> kFirefoxClasses{
    u"MozillaWindowClass", u"MozillaUIWindowClass", u"NS_AE_WindowClass"};
inline constexpr std::array<std::u16string_view, 2> kFirefoxTitles{u"Vocaline 6 Toolbar",
                                                                   u"Vocaline"};
// Installs the out-of-context focus hook unless one is installed, and empties gstrFirefoxURL.
void InstallFocusHook(Program& program);
// Removes it and clears ghFocusHook, so that a later install hooks again.
void RemoveFocusHook(Program& program);
// The hook's procedure, for a focus event on (window, object, child).
void FocusEventProc(Program& program, win::HWND window, std::int32_t objectId,
                    std::int32_t childId);

// --- The speech cursors
// The six files in the program folder: the speech set, then the block-speech set, each in the
// order arrow, I-beam, hand.
inline constexpr std::array<std::u16string_view, 6> kCursorFiles{u"\\pointer.cur",
                                                                 u"\\beam_speech.cur",
                                                                 u"\\link.cur",
                                                                 u"\\pointer_blockspeech.cur",
                                                                 u"\\beam_blockspeech.cur",
                                                                 u"\\link_blockspeech.cur"};
// Copies the system arrow, I-beam and hand cursors and loads the six files. A file that cannot be
// loaded is named in the message window and its cursor stays the system's; the others load.
void LoadSpeechCursors(Program& program);
// Destroys the copies and the loaded cursors.
void DestroySpeechCursors(Program& program);
// Puts in the speech set, or the block-speech set while speech is toggled off, unless that set is
// already in force; the tray shows its "on" icon.
void ShowSpeechCursors(Program& program);
// The tray shows its "off" icon; when a set is in force, the system cursors go back.
void RestoreCursors(Program& program);

}  // namespace vl::app::modHook

namespace vl::app::modMain {

// The low-level mouse hook that swallows the wheel while the pronunciation editor is open.
// True when it was installed.
bool InstallMouseHook(Program& program);
void RemoveMouseHook(Program& program);
win::LRESULT LowLevelMouseProc(Program& program, int code, win::WPARAM wParam, win::LPARAM lParam);

}  // namespace vl::app::modMain

namespace vl::app::modSys {

// The call-window hook that the tray menu installs for the program's thread: every window the
// thread creates meanwhile comes to the foreground.
win::LRESULT CallWndProcHook(int code, win::WPARAM wParam, win::LPARAM lParam);
// Installs it for the calling thread (the tray menu keeps the handle in hHook); 0 on failure.
win::HHOOK InstallCallWndProcHook();

}  // namespace vl::app::modSys
