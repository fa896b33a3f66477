// The doubles whose windows the program looks for, and the URL finder and PDF monitor's small
// acts.
#include "app/doubles/DoubleBehaviours.h"
#include "platform/base/text.h"
#include "platform/desktop/shell_windows.h"
#include "platform/win/machine.h"
#include "platform/win/profile.h"
#include "platform/win/window_messages.h"

namespace vl::doubles {
namespace {

constexpr std::u16string_view kWindowClass = u"VocalineDoubleWindow";
constexpr win::UINT kKeyDown = 0x0100;      // WM_KEYDOWN
constexpr win::WPARAM kBrowserBack = 0xA6;  // VK_BROWSER_BACK

bool Is(std::u16string_view member, std::u16string_view name) {
    return text::EqualsNoCase(member, name);
}

// Decimal text, which the caller's coercion to a number turns back into the handle.
std::u16string HandleText(win::HWND window) {
    return text::FromUtf8(std::to_string(window));
}

}  // namespace

TitledWindow::TitledWindow(std::u16string_view title, bool visible, win::WindowProc proc) {
    // One class for every double's window; each window brings its own procedure.
    win::RegisterClass({.name = std::u16string(kWindowClass)});
    window_.reset(win::CreateWindow({.className = std::u16string(kWindowClass),
                                     .title = std::u16string(title),
                                     .style = win::WS_POPUPWINDOW,
                                     .rect = {100, 100, 400, 300}}));
    // The procedure goes in after creation, so it sees no creation messages, but before the window
    // is shown.
    if (proc) win::SetWindowProc(window_.get(), win::MakeWndProc(std::move(proc)));
    Show(visible);
}

void TitledWindow::Show(bool visible) {
    win::ShowWindow(window_.get(), visible ? win::SW_SHOW : win::SW_HIDE);
}

bool TitledWindow::Visible() const {
    return win::IsWindowVisible(window_.get());
}

// The title stands in the program's locale file under the given key, with "X" in its place when
// the key is missing. The four blanks are part of the title: with "1=Translation" in the file, a
// search for the bare word would not find the window.
std::u16string LocalisedWindowTitle(std::u16string_view key) {
    const std::u16string file = win::Machine::ProgramFolder() + u"\\VL6LocaleSettings.ini";
    const std::string title =
        win::profile::GetString(file, "WindowTitles", text::ToUtf8(key), "X", 255);
    return text::FromAnsi(title) + u"    ";
}

// The bar's visibility follows the calls, while the answers still come from the script alone.
void ToolbarDouble::Act(std::u16string_view member, std::vector<com::Variant>& args,
                        std::optional<std::u16string>&) {
    if (Is(member, u"showBar")) window_.Show(true);
    if (Is(member, u"HideBar")) window_.Show(false);
    if (Is(member, u"SetShow") && !args.empty()) window_.Show(args[0].ToBool());
}

void PdfWatchDouble::Act(std::u16string_view member, std::vector<com::Variant>& args,
                         std::optional<std::u16string>&) {
    // A zero handle posts nothing. The key is posted, so the call returns before the target window
    // handles it.
    if (Is(member, u"StopFFNav") && !args.empty() && args[0].ToLong() != 0)
        win::PostMessage(static_cast<win::HWND>(args[0].ToLong()), kKeyDown, kBrowserBack, 0);
}

// The window's state fills in only where the script gave no answer, so a script can claim that a
// hidden window is showing.
void TranslatorDouble::Act(std::u16string_view member, std::vector<com::Variant>&,
                           std::optional<std::u16string>& answer) {
    if (Is(member, u"doLookup")) window_.Show(true);
    if (Is(member, u"GetWindowHwnd") && !answer) answer = HandleText(window_.get());
    if (Is(member, u"IsTransShowing") && !answer) answer = window_.Visible() ? u"True" : u"False";
}

void DictionaryClassDouble::Act(std::u16string_view member, std::vector<com::Variant>&,
                                std::optional<std::u16string>&) {
    if (Is(member, u"DoLookup")) window_.Show(true);
}

void DictDouble::Act(std::u16string_view member, std::vector<com::Variant>&,
                     std::optional<std::u16string>& answer) {
    if (Is(member, u"EnableForm")) {
        window_.Show(true);
        // The event passes the address of this local, so a sink must read or copy the handle
        // before the event returns. The number 2 is DISPID_FormShown.
        LONG window = static_cast<LONG>(window_.get());
        Raise(2, {com::Variant::ByRef(VT_I4, &window)});
    }
    if (Is(member, u"IsVisible") && !answer) answer = window_.Visible() ? u"True" : u"False";
}

void LinkscoutDouble::Act(std::u16string_view member, std::vector<com::Variant>& args,
                          std::optional<std::u16string>& answer) {
    // A scripted answer wins over the search through the browsers.
    if (answer) return;
    if (Is(member, u"getNumUrls")) answer = u"0";
    if (!Is(member, u"getUrl") || args.empty()) return;
    const desktop::ShellWindows browsers;
    // Climbs from the given window through its parents until one is a browser's own window, so a
    // handle from inside a page finds its browser. A zero handle, or a chain without a browser,
    // leaves the answer unset and the caller gets an empty text.
    for (auto window = static_cast<win::HWND>(args[0].ToLong()); window;
         window = win::GetParent(window)) {
        for (long i = 0; i < browsers.Count(); ++i)
            if (const auto browser = browsers.Item(i); browser && browser->hwnd == window) {
                answer = browser->LocationURL;
                return;
            }
    }
}

}  // namespace vl::doubles
