// vlbrowser: the machine's web browser as a program, for the model desktop of a running Vocaline
// program. With an address it hands the address to that desktop's model browser, which shows
// the page in a browser window of its own (platform/html/browser/browser_opener.h); with
// --register it makes itself the program that the machine's "http" and "https" open commands
// name, as a browser does when it becomes the default one, so that the shell's "open" of an
// address starts it.
//
//   vlbrowser ADDRESS      status 0: the desktop took the address; 1: no model desktop runs or
//                          it refused the address; 2: wrong arguments
//   vlbrowser --register   status 0, or 1 when the registry cannot be written
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/text.h"
#include "platform/html/browser/browser_opener.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_walk.h"

namespace {

namespace win = vl::win;

int Register(const char* self) {
    namespace reg = win::registry;
    // This program as the shell finds a program of the system: its name with ".exe" beside where
    // the Windows path points.
    const std::u16string program =
        win::FromHostPath(std::filesystem::absolute(self).lexically_normal()) + u".exe";
    const std::u16string command = u"\"" + program + u"\" \"%1\"";
    for (const std::u16string_view scheme : {u"http", u"https"}) {
        // "URL Protocol" marks the key as a scheme, which the shell requires of an address's key.
        if (reg::WriteString(reg::HKEY_CLASSES_ROOT, scheme, u"URL Protocol", u"") !=
                ERROR_SUCCESS ||
            reg::WriteString(reg::HKEY_CLASSES_ROOT,
                             std::u16string(scheme) + u"\\shell\\open\\command", u"",
                             command) != ERROR_SUCCESS) {
            std::fprintf(stderr, "vlbrowser: cannot write the open command of %s\n",
                         vl::text::ToUtf8(scheme).c_str());
            return 1;
        }
    }
    return 0;
}

int Open(const std::string& address) {
    const win::HWND desktop = win::FindWindow(vl::html::model::kBrowserOpenerClass, std::nullopt);
    if (!desktop) {
        std::fprintf(stderr, "vlbrowser: no model desktop is running\n");
        return 1;
    }
    const win::COPYDATASTRUCT record{vl::html::model::kOpenAddressKind,
                                     static_cast<std::uint32_t>(address.size()), address.data()};
    const auto sent =
        win::SendMessageTimeout(desktop, win::WM_COPYDATA, 0,
                                reinterpret_cast<win::LPARAM>(&record), win::SMTO_NORMAL, 5000);
    if (!sent || sent.result != 1) {
        std::fprintf(stderr, "vlbrowser: the model desktop did not take %s\n", address.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--register") return Register(argv[0]);
    if (argc != 2 || std::string_view(argv[1]).starts_with("-")) {
        std::fprintf(stderr, "usage: vlbrowser ADDRESS | vlbrowser --register\n");
        return 2;
    }
    return Open(argv[1]);
}
