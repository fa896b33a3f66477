// The model browser as the machine's web browser: a process that holds the model desktop keeps a
// hidden top-level window of class "VlModelBrowser", which other processes of the machine find
// (docs/window-messages.md) and hand a web address to, so that the address opens in a new
// browser window of this desktop as a user's default browser opens it. The program that the
// machine's "http" and "https" open commands name (tools/ModelBrowser, `vlbrowser`) does so.
//
// The address travels as a WM_COPYDATA record of kind kOpenAddressKind holding its UTF-8 bytes
// (at most kMaxAddressBytes); the window answers 1 when it took the address, 0 when it refused
// it (another kind, an empty or too long record, or a scheme other than http and https). The
// page is then fetched over HTTP or HTTPS (no redirect followed, 8 MB at most, time-outs on the
// layer clock, kPageDeadlineMs for the whole page however slowly it comes) and shown in a
// browser window of a program "iexplore.exe" brought to the front; a page that cannot be
// fetched shows a small page saying why. Everything runs on a thread of the opener's own, so a
// slow server keeps no other thread waiting, and addresses are opened in the order they came.
// Releasing the opener cancels the fetch under way and those still to come, so it never waits
// for a server.
//
// What it keeps is bounded, whatever the pages: one fetched page waits to be shown at a time,
// and its windows' pages hold at most kMaxShownPageBytes together, as the page model counts them
// laid out, in at most kMaxShownWindows windows. A new page shows whatever its size, and the
// windows it opened longest ago close until the others fit beside it (a user's browser lets
// the tabs it has not shown for longest go first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vl::html::model {

inline constexpr std::u16string_view kBrowserOpenerClass = u"VlModelBrowser";
inline constexpr std::uintptr_t kOpenAddressKind = 1;
inline constexpr std::size_t kMaxAddressBytes = 8192;
inline constexpr std::int32_t kPageDeadlineMs = 20'000;
inline constexpr std::size_t kMaxShownPageBytes = 256u << 20;
inline constexpr std::size_t kMaxShownWindows = 16;

// Starts the opener's thread and window. The browser windows it opened close, and its window
// goes, when the answer is released.
[[nodiscard]] std::shared_ptr<void> StartBrowserOpener();

}  // namespace vl::html::model
