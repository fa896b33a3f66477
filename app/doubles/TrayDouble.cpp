/*
 * Puts an icon in the notification area on behalf of a window of its own and turns the clicks on
 * it back into events. Act carries out show, hide, setText and balloon with Shell_NotifyIcon; the
 * icon reports back with kCallbackMessage, which the window's procedure hands to Notified. The
 * flag shown_ decides whether show adds or changes the icon and whether there is one to remove.
 */
#include "app/doubles/DoubleBehaviours.h"
#include "interfaces/VL4TRAYLib.h"
#include "platform/base/text.h"
#include "platform/desktop/pointer.h"
#include "platform/gdi/cursor_files.h"
#include "platform/win/cursors.h"
#include "platform/win/hooks.h"
#include "platform/win/notify_icon.h"
#include "platform/win/window_messages.h"

namespace vl::doubles {
namespace {

constexpr UINT kIconId = 1;

win::NotifyIconData IconData(win::HWND window, UINT flags) {
    return {.hwnd = window,
            .id = kIconId,
            .flags = flags,
            .callbackMessage = TrayDouble::kCallbackMessage};
}

}  // namespace

TrayDouble::TrayDouble(const DoubleDefinition& definition)
    : RecordingDouble(definition),
      window_(u"", false,
              [this](win::HWND hwnd, UINT message, win::WPARAM wParam,
                     win::LPARAM lParam) -> win::LRESULT {
                  if (message == kCallbackMessage) return Notified(lParam);
                  return win::DefWindowProc(hwnd, message, wParam, lParam);
              }) {}

TrayDouble::~TrayDouble() {
    // The body runs before the members are destroyed, so the window still exists when its icon is
    // removed.
    if (shown_) win::Shell_NotifyIcon(win::NIM_DELETE, IconData(window_.get(), 0));
}

void TrayDouble::Act(std::u16string_view member, std::vector<com::Variant>& args,
                     std::optional<std::u16string>& answer) {
    const auto is = [&](std::u16string_view name) { return text::EqualsNoCase(member, name); };
    if (is(u"icon") && !args.empty()) iconFile_ = args[0].ToString();
    if (is(u"show")) {
        auto data = IconData(window_.get(), win::NIF_MESSAGE | win::NIF_ICON);
        data.icon = gdi::ExtractIcon(iconFile_, 0);
        // A second show changes the existing icon, and a failed change leaves shown_ true.
        shown_ = win::Shell_NotifyIcon(shown_ ? win::NIM_MODIFY : win::NIM_ADD, data) || shown_;
        if (!answer) answer = shown_ ? u"True" : u"False";
    }
    if (is(u"hide") && shown_) {
        win::Shell_NotifyIcon(win::NIM_DELETE, IconData(window_.get(), 0));
        shown_ = false;
    }
    if (is(u"setText") && !args.empty() && shown_) {
        auto data = IconData(window_.get(), win::NIF_TIP);
        data.tip = args[0].ToString().substr(0, 63);
        win::Shell_NotifyIcon(win::NIM_MODIFY, data);
    }
    if (is(u"balloon") && args.size() >= 3) {
        auto data = IconData(window_.get(), win::NIF_INFO);
        data.info = args[0].ToString();
        data.infoTitle = args[1].ToString();
        // The member takes seconds and the icon data milliseconds: 5 becomes 5000.
        data.timeoutMs = static_cast<std::uint32_t>(args[2].ToLong()) * 1000;
        // Without a shown icon no request is made and the answer is False.
        const bool shown = shown_ && win::Shell_NotifyIcon(win::NIM_MODIFY, data);
        if (!answer) answer = shown ? u"True" : u"False";
    }
    // By now show has its answer, so this line serves update, which reports success unless the
    // script says otherwise.
    if ((is(u"show") || is(u"update")) && !answer) answer = u"True";
}

win::LRESULT TrayDouble::Notified(win::LPARAM notification) {
    const auto point = [] {
        const auto at = desktop::GetCursorPos();
        return std::vector<com::Variant>{com::Variant(LONG{at.x}), com::Variant(LONG{at.y})};
    };
    // The callback's lParam carries the mouse or balloon message itself; other messages raise
    // nothing.
    switch (static_cast<UINT>(notification)) {
        case win::WM_LBUTTONDBLCLK:
            Raise(DISPID_Vl4tray_leftdbclick, point());
            break;
        case win::WM_RBUTTONUP:
            Raise(DISPID_Vl4tray_rightclick, point());
            break;
        case win::NIN_BALLOONUSERCLICK:
        case win::NIN_KEYSELECT:
            Raise(DISPID_Vl4tray_balloonClick, {});
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace vl::doubles
