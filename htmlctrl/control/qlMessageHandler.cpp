/*
 * Turns window messages into calls on the control that owns the receiving window. createWindow
 * registers the window class when needed and enters the new window in two maps, window to control
 * and control to newest window. windowProc looks the control up in the first map and hands it
 * records, halt checks, timer restarts and the ticks of its own timer. destroyWindow cuts these
 * links before it destroys the window, so a control on its way out gets no more calls. The maps
 * carry no lock, so creating, destroying and delivering belong on one thread.
 */
#include "htmlctrl/control/qlMessageHandler.h"

#include <cstring>

#include "htmlctrl/qlDebugLogClass.h"
#include "platform/win/window.h"
#include "platform/win/window_messages.h"

namespace vl::htmlctrl {
namespace {

constexpr UINT kRedrawStyles = 0x0003;  // redraw on horizontal and vertical size changes

// Builds the value from the highest byte down, so the bytes 34 12 give 0x1234 whatever the host's
// byte order. The range is the caller's duty: offset + sizeof(T) must not pass the end of bytes.
template <typename T>
T ReadLittleEndian(std::span<const std::byte> bytes, std::size_t offset) {
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = (value << 8) | std::to_integer<std::uint8_t>(bytes[offset + i]);
    return static_cast<T>(value);
}

}  // namespace

std::optional<NavigationRecord> ReadNavigationRecord(std::uintptr_t dwData,
                                                     std::span<const std::byte> bytes) {
    // The exact size keeps the fixed offsets below in range: the last address unit ends at 4 + 2 *
    // 1024 = 2052 and the window's four bytes end at 2056, within the 2064.
    if (dwData != 0 || bytes.size() != kRecordSize) return std::nullopt;
    NavigationRecord record;
    record.type = ReadLittleEndian<std::int32_t>(bytes, 0);
    // Up to the first null, never beyond the field.
    for (std::size_t i = 0; i < kRecordUrlUnits; ++i) {
        const auto unit = ReadLittleEndian<char16_t>(bytes, 4 + 2 * i);
        if (unit == 0) break;
        record.url.push_back(unit);
    }
    record.window = ReadLittleEndian<std::uint32_t>(bytes, kRecordWindowOffset);
    return record;
}

qlMessageHandler& qlMessageHandler::instance() {
    static qlMessageHandler handler;
    return handler;
}

bool qlMessageHandler::createWindow(CHtmlctrlCtrl* control) {
    trace(u"qlMessageHandler::createWindow   enter");
    if (!m_classRegistered) {
        win::RegisterClass({.name = std::u16string(kMessageWindowClass),
                            .proc = &qlMessageHandler::windowProc,
                            .style = kRedrawStyles});
        m_classRegistered = true;  // also after a failure, as the window's creation will tell
    }
    trace(u"qlMessageHandler::createWindow   creating target HWND");
    const win::HWND window = win::CreateWindow({.className = std::u16string(kMessageWindowClass),
                                                .title = std::u16string(kMessageWindowClass),
                                                .style = win::WS_CAPTION,
                                                .rect = {-200, -200, -100, -100}});
    if (window) {
        // The owner is entered only after creation has returned, so a message that arrives during
        // creation finds no control and gets default handling.
        m_owners[window] = control;
        if (control) m_newest[control] = window;
        win::ShowWindow(window, win::SW_HIDE);
    }
    traceHex(u"Exit: qlMessageHandler::createWindow", long(window));
    return true;
}

bool qlMessageHandler::destroyWindow(const CHtmlctrlCtrl* control) {
    trace(u"qlMessageHandler::destroyWindow");
    // Read the handle before its entry goes, and null the owners before DestroyWindow:
    // WM_NCDESTROY erases from m_owners, which must not happen while the loop walks it.
    const win::HWND window = this->window(control);
    m_newest.erase(control);
    // The control's older windows stay, and hear nothing from now on.
    for (auto& [hwnd, owner] : m_owners)
        if (owner == control) owner = nullptr;
    if (window && win::IsWindow(window)) win::DestroyWindow(window);
    // Other windows of the class may still exist; the class then stays.
    if (m_classRegistered && win::UnregisterClass(kMessageWindowClass)) m_classRegistered = false;
    traceExit(u"qlMessageHandler::destroyWindow");
    return true;
}

win::HWND qlMessageHandler::window(const CHtmlctrlCtrl* control) const {
    const auto it = m_newest.find(control);
    return it == m_newest.end() ? 0 : it->second;
}

CHtmlctrlCtrl* qlMessageHandler::controlOf(win::HWND hwnd) const {
    const auto it = m_owners.find(hwnd);
    return it == m_owners.end() ? nullptr : it->second;
}

win::LRESULT qlMessageHandler::windowProc(win::HWND hwnd, UINT message, win::WPARAM wParam,
                                          win::LPARAM lParam) {
    qlMessageHandler& self = instance();
    CHtmlctrlCtrl* control = self.controlOf(hwnd);
    switch (message) {
        case win::WM_COPYDATA: {
            trace(u"MessageWndProc - WM_COPYDATA");
            const auto* data = reinterpret_cast<const win::COPYDATASTRUCT*>(lParam);
            // An empty payload with a null pointer passes here; the size test in
            // ReadNavigationRecord then turns it away.
            if (!data || (data->cbData != 0 && !data->lpData)) break;
            const auto record = ReadNavigationRecord(
                data->dwData, {static_cast<const std::byte*>(data->lpData), data->cbData});
            if (!record) break;
            traceInt(u"Copydata type", record->type);
            traceInt(u"Copydata hwnd", long(record->window));
            traceText(u"Copydata url", record->url);
            if (control) control->processBhoEvent(*record);
            break;
        }
        case kHaltMessage:
            if (control) control->ProcessHaltEvent(static_cast<win::HWND>(lParam));
            break;
        case kTimerRestartMessage:
            if (control) control->restartTimer(hwnd);
            break;
        case win::WM_TIMER:
            if (control && wParam == CHtmlctrlCtrl::kTimerId) control->onTimer(hwnd);
            break;
        case win::WM_NCDESTROY:
            self.m_owners.erase(hwnd);
            // The end of an older window must not remove the entry of the newest one, hence the
            // comparison.
            if (control && self.window(control) == hwnd) self.m_newest.erase(control);
            break;
        default:
            break;
    }
    // Handled messages end here too, so the sender gets the default result whether its record was
    // used or dropped.
    return win::DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace vl::htmlctrl
