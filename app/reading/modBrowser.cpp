// modMain's browser and window helpers: the default browser, addresses, the PDF monitor's
// binding, loaded forms, window tests and lists, and query-string encoding.
#include <algorithm>

#include "app/mainform/frmMainAct.h"
#include "app/mainform/frmMainActCalls.h"
#include "app/shell/ComCalls.h"
#include "app/shell/Debug.h"
#include "app/shell/ErrorHandling.h"
#include "app/shell/Program.h"
#include "app/shell/modHook.h"
#include "app/shell/modMain.h"
#include "app/shell/modMain_browser.h"
#include "interfaces/PdfWatch.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/desktop/message_box.h"
#include "platform/forms/form.h"
#include "platform/vb/strings.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"
#include "platform/win/window.h"
#include "platform/win/window_walk.h"

namespace vl::app::modMain {
namespace {

// The search goes on from the place of each cut, so a match that only forms across a cut can stay:
// removing "ab" from "aabb" leaves "ab". The word must not be empty, or the loop would never end.
void RemoveAll(std::u16string& text, std::u16string_view what) {
    for (auto at = text.find(what); at != std::u16string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// The executable of a browser's open command: the quoted path, or the text before the first
// blank, with the usual switches and placeholders taken out.
std::u16string BrowserExecutable(const std::u16string& command) {
    std::u16string executable;
    if (command.starts_with(u'"')) {
        const auto lastQuote = command.rfind(u'"');
        // A command that is one lone quote has its last quote at 0, where the length 0 - 1 would
        // wrap round to a huge unsigned count.
        executable = command.substr(1, lastQuote > 0 ? lastQuote - 1 : 0);
    } else {
        const auto blank = command.find(u' ');
        // An unquoted command without a blank, the empty one included, ends in an error that the
        // trap in OpenURL takes before a browser is started.
        if (blank == std::u16string::npos) vb::Raise(vb::kInvalidProcedureCall);
        executable = command.substr(0, blank);
    }
    // The quoted branch cuts at the last quote of the whole command, so arguments are still in the
    // text. "C:\b.exe" -osint -url "%1" arrives here as C:\b.exe" -osint -url "%1 and leaves as
    // C:\b.exe.
    for (const std::u16string_view part : {u"-osint -url", u"\"", u"%1"})
        RemoveAll(executable, part);
    return vb::Trim(executable);
}

}  // namespace

void OpenURL(Program& program, forms::Form& owner, const std::u16string& address) {
    vb::OnErrorGoTo(
        [&] {
            const auto command = win::registry::ReadString(win::registry::HKEY_CLASSES_ROOT,
                                                           kBrowserCommandKey, u"");
            if (!command) return;
            // The address goes as one argument, quoted as a command line carries it, so that
            // its blanks and quotes cannot add arguments of their own.
            win::ShellExecute(owner.hWnd(), u"open", BrowserExecutable(*command),
                              win::QuotedForCommandLine(address), u"", win::SW_SHOWNORMAL);
        },
        [&](const vb::ErrorInfo& e) {
            ResetHighlight(program);
            LogMessage(program, e.description);
        });
}

std::u16string HostFromURL(Program& program, const std::u16string& address) {
    return vb::OnErrorGoTo(
        [&] {
            std::u16string host = address;
            // The scheme has to go first, since a cut at the first single slash would leave only
            // "http:" of the address.
            if (const auto slashes = host.find(u"//"); slashes != std::u16string::npos)
                host.erase(0, slashes + 2);
            if (const auto slash = host.find(u'/'); slash != std::u16string::npos)
                host.erase(slash);
            return host;
        },
        [&](const vb::ErrorInfo& e) {
            ResetHighlight(program);
            LogMessage(program, e.description);
            return std::u16string();
        });
}

void BindPdfWatch(Program& program, win::HWND window) {
    auto& form = program.state.frmMainAct;
    if (form.PDFInstalled || !form.PDFCompatibleVersion) return;
    // Late bound, as the load makes the monitor: a stand-in for it answers by dispatch only.
    vb::OnErrorGoTo(
        [&] {
            if (!form.clsPdfEye) {
                auto watch = CreateObject<IDispatch>(CLSID_clsPdfWatch);
                CallByName(watch.get(), u"SetText",
                           {com::Variant(form.strings[10]), com::Variant(form.strings[11])});
                // The monitor is stored only once SetText has gone through, so an error there
                // leaves the field empty and the next call makes a new one. Later calls find it in
                // the state and just bind it to their window.
                form.clsPdfEye = watch;
                if (frmMainAct* main = program.mainForm()) main->ListenToPdfEye();
            }
            // Windows keeps window handles within 32 bits, so they fit the automation Long; 0
            // stands for a main form that is not there.
            const std::int32_t mainWindow =
                program.mainForm() ? static_cast<std::int32_t>(program.mainForm()->hWnd()) : 0;
            CallByName(form.clsPdfEye.get(), u"BindToBrowser",
                       {com::Variant(static_cast<std::int32_t>(window)),
                        com::Variant(form.AcrobatPath), com::Variant(mainWindow)});
        },
        [&](const vb::ErrorInfo& e) {
            desktop::ShowMessageBox(u"bind to browser - " + e.description, desktop::kOkOnly,
                                    u"Vocaline");
        });
}

void StopAll(Program& program) {
    Debug::WriteLog(program, u"modMain.StopAll");
    frmMainActCalls::access_StopAll(program);
}

std::int32_t CountLoadedForms(std::u16string_view name) {
    const auto forms = forms::Forms();
    return static_cast<std::int32_t>(std::ranges::count_if(
        forms, [&](const auto& form) { return text::EqualsNoCase(form->Name(), name); }));
}

// A page window is its own answer, a browser frame is searched downwards, and a window of another
// class gives 0 without a search.
win::HWND GetIEServerWindow(Program& program, win::HWND window) {
    if (window == 0) return 0;
    const std::u16string windowClass = modHook::GetWindowClass(program, window);
    if (windowClass == kIEServerClass) return window;
    if (windowClass != u"IEFrame") return 0;
    // The loop variable is a copy, which matters because FindIEServerAncestor moves the handle it
    // is given. Climbing from each child finds the page window whether the child is that window or
    // lies inside it.
    for (win::HWND child : ListWindows(window))
        if (const win::HWND server = FindIEServerAncestor(program, child)) return server;
    return 0;
}

// The caller's variable is walked upwards and ends on the page window or, when none is found, on
// the last ancestor reached. With control 30 in page window 20 in frame 10, the result and the
// variable are both 20; if 20 were of another class, the result would be 0 and the variable 10.
// Callers that still need their handle pass a copy.
win::HWND FindIEServerAncestor(Program& program, win::HWND& window) {
    if (window == 0) return 0;
    if (modHook::GetWindowClass(program, window) == kIEServerClass) return window;
    for (win::HWND parent = win::GetParent(window); parent != 0; parent = win::GetParent(window)) {
        window = parent;
        if (modHook::GetWindowClass(program, window) == kIEServerClass) return window;
    }
    return 0;
}

win::HWND IsFirefoxWindow(Program& program, win::HWND window) {
    if (window == 0) return 0;
    return modHook::GetWindowClass(program, window).find(u"Mozilla") != std::u16string::npos
               ? window
               : 0;
}

// The title is tried first, so a window with the program's own PDF title passes whatever its
// class. Both tests are case-sensitive and match anywhere in the text.
win::HWND IsPDFWindow(Program& program, win::HWND window) {
    if (window == 0) return 0;
    if (GetWindowTitle(window).find(u"Vocaline PDF") != std::u16string::npos) return window;
    const std::u16string windowClass = modHook::GetWindowClass(program, window);
    const bool reader = windowClass.find(u"Adobe") != std::u16string::npos ||
                        windowClass.find(u"Acrobat") != std::u16string::npos;
    return reader ? window : 0;
}

std::u16string GetWindowTitle(win::HWND window) {
    return win::GetWindowText(window);
}

// Zero lists the top-level windows; a real handle lists its descendants at every depth, not just
// its direct children. The list is a snapshot, so a window in it may be gone by the time it is
// used.
std::vector<win::HWND> ListWindows(win::HWND window) {
    std::vector<win::HWND> windows;
    const auto collect = [&](win::HWND found) {
        windows.push_back(found);
        // False would end the enumeration after this window.
        return true;
    };
    if (window != 0)
        win::EnumChildWindows(window, collect);
    else
        win::EnumWindows(collect);
    return windows;
}

// The result has the form style of a query string: "a b&é" becomes "a+b%26%E9", and U+1F600, which
// the code page lacks, becomes "%F0%9F%98%80".
std::u16string URLEncode(std::u16string_view text) {
    constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const auto percent = [&](std::u16string& out, unsigned char byte) {
        out += u'%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    };
    std::u16string encoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character outside the basic plane is one character in two code units.
        const std::size_t length =
            (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) ? 2 : 1;
        const std::u16string_view character = text.substr(i, length);
        // Steps over the second half of a surrogate pair, which would otherwise be encoded again
        // as a character of its own.
        i += length - 1;
        bool lacking = false;
        const std::string ansi = text::ToAnsi(character, &lacking);
        if (lacking) {
            // Windows-1252 has no code for it: its UTF-8 bytes keep it whole.
            for (const char byte : text::ToUtf8(character))
                percent(encoded, static_cast<unsigned char>(byte));
            continue;
        }
        const auto code = static_cast<unsigned char>(ansi[0]);
        // Only ASCII letters and digits pass unchanged, so "-" and "." are escaped too, as %2D and
        // %2E.
        if (code == ' ')
            encoded += u'+';
        else if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                 (code >= 'a' && code <= 'z'))
            encoded += static_cast<char16_t>(code);
        else
            percent(encoded, code);
    }
    return encoded;
}

}  // namespace vl::app::modMain
