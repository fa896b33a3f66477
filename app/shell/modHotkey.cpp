/*
 * Routes WM_HOTKEY messages to the started hot-key controls of a window. SubclassWindow puts
 * HotkeyWindowProc in front of the window's own procedure and keeps the earlier one in a record,
 * through which messages are passed on. Controls join a second collection through
 * AddStartedControl, and UnsubclassWindow undoes both for a window. The two collections live in
 * program.state.modHotkey, are made on first use and are dropped again when UnsubclassWindow
 * leaves them empty.
 */
#include "app/shell/modHotkey.h"

#include <algorithm>

#include "app/shell/Program.h"
#include "app/shell/VBHotKey.h"
#include "platform/base/text.h"
#include "platform/vb/strings.h"
#include "platform/win/hot_keys.h"
#include "platform/win/last_error.h"
#include "platform/win/window_messages.h"

namespace vl::app::modHotkey {
namespace {

template <class Entries>
auto FindEntry(Entries& entries, const std::u16string& key) {
    return std::ranges::find_if(entries, [&](const auto& entry) { return entry.first == key; });
}

std::shared_ptr<clsSubclass> RecordOf(Program& program, win::HWND window) {
    auto& subclassed = program.state.modHotkey.gcolSubclassed;
    if (!subclassed) return nullptr;
    const auto found = FindEntry(*subclassed, KeyOf(window));
    return found == subclassed->end() ? nullptr : found->second;
}

}  // namespace

std::u16string KeyOf(win::HWND window) {
    return u"hwnd:" + text::U16(std::to_string(window));
}

void SubclassWindow(Program& program, win::HWND window) {
    const auto existing = RecordOf(program, window);
    // A record alone is not enough to return: the window's present procedure must also be the
    // recorded one.
    if (existing && existing->NewWndProc && win::GetWindowProc(window) == existing->NewWndProc)
        return;
    auto record = std::make_shared<clsSubclass>();
    record->hWnd = window;
    record->OldWndProc = win::GetWindowProc(window);
    const win::WndProc proc = win::MakeWndProc(
        [&program](win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
            return HotkeyWindowProc(program, hwnd, message, wParam, lParam);
        });
    win::SetWindowProc(window, proc);
    // NewWndProc is filled in only when reading the procedure back shows that the window took it.
    // Otherwise it stays empty, and the next SubclassWindow call tries again.
    if (win::GetWindowProc(window) == proc) record->NewWndProc = proc;

    auto& subclassed = program.state.modHotkey.gcolSubclassed;
    if (!subclassed) subclassed.emplace();
    const std::u16string key = KeyOf(window);
    if (const auto found = FindEntry(*subclassed, key); found != subclassed->end())
        found->second = record;  // subclassed again over another procedure: one record
    else
        subclassed->emplace_back(key, record);
}

void UnsubclassWindow(Program& program, win::HWND window) {
    auto& state = program.state.modHotkey;
    if (const auto record = RecordOf(program, window)) {
        // The procedure goes back before the record is erased, since HotkeyWindowProc finds the
        // earlier procedure only through the record.
        win::SetWindowProc(window, record->OldWndProc);
        std::erase_if(*state.gcolSubclassed,
                      [&](const auto& entry) { return entry.second == record; });
    }
    // Controls bound to the window are dropped even when it had no record.
    if (state.gcolHotKeys)
        std::erase_if(*state.gcolHotKeys,
                      [&](const auto& entry) { return entry.second->hWnd() == window; });
    if (state.gcolSubclassed && state.gcolSubclassed->empty()) state.gcolSubclassed.reset();
    if (state.gcolHotKeys && state.gcolHotKeys->empty()) state.gcolHotKeys.reset();
}

win::LRESULT HotkeyWindowProc(Program& program, win::HWND window, win::UINT message,
                              win::WPARAM wParam, win::LPARAM lParam) {
    // Taken before any control is told: a handler may unsubclass the window and erase its record,
    // and this shared pointer still gives the earlier procedure for the current message.
    const auto record = RecordOf(program, window);
    if (message == win::WM_HOTKEY && program.state.modHotkey.gcolHotKeys) {
        // The high word holds the virtual key, the low word the modifiers: an lParam of 0x00700002
        // gives key 0x70 (F1) and modifiers 2 (Ctrl).
        const auto key = static_cast<std::int32_t>((lParam >> 16) & 0xFFFF);
        const auto modifiers = static_cast<std::int32_t>(lParam & 0xFFFF);
        // A copy: a handler may stop a control, which changes the collection.
        const auto controls = *program.state.modHotkey.gcolHotKeys;
        for (const auto& [uniqueKey, control] : controls)
            if (control->hWnd() == window) control->RaiseKeyPressEvent(key, modifiers);
    }
    if (record && record->OldWndProc)
        return win::CallWindowProc(record->OldWndProc, window, message, wParam, lParam);
    return win::DefWindowProc(window, message, wParam, lParam);
}

std::u16string LastDllErrorText(Program& /*program*/) {
    return vb::Trim(win::FormatMessage(win::GetLastError()).value_or(u""));
}

// The collection holds a plain pointer and does not own the control, which must therefore live as
// long as its entry. A key that is already there keeps its first control.
void AddStartedControl(Program& program, VBHotKey& control) {
    auto& started = program.state.modHotkey.gcolHotKeys;
    if (!started) started.emplace();
    const std::u16string key = control.UniqueKey();
    if (FindEntry(*started, key) == started->end()) started->emplace_back(key, &control);
}

VBHotKey* StartedControl(Program& program, const std::u16string& uniqueKey) {
    auto& started = program.state.modHotkey.gcolHotKeys;
    if (!started) return nullptr;
    const auto found = FindEntry(*started, uniqueKey);
    return found == started->end() ? nullptr : found->second;
}

}  // namespace vl::app::modHotkey
