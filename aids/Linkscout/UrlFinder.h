// What address a window shows, as the URL finder control reads it:
//   - a browser's document window ("Internet Explorer_Server", in any letter case): the address
//     of its page, asked for with the document request message (a second at most; a hung
//     browser gives nothing), and the addresses of the page's frames, read within the same
//     second;
//   - a PDF view ("AVL_AVView") inside a browser: the address of the browser window whose frame
//     ("IEFrame") is one of the view's ancestors, from the shell's open browser windows;
//   - any other window: nothing.
// Failures give an empty address and no frames, never an error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/html/document.h"
#include "platform/win/clock.h"
#include "platform/win/message_types.h"

namespace vl::linkscout {

enum class WindowKind { DocumentWindow, PdfView, Other };
WindowKind KindOfClass(std::u16string_view className);

struct FoundUrl {
    std::u16string url;                  // "" when there is none
    std::vector<std::u16string> frames;  // the frames' addresses, in document order
};
FoundUrl FindUrl(win::HWND hwnd);

// The embedded objects one walk of a page's frames looks at, plug-ins included: far more than any
// page shows frames with a page of their own, since a browser loads a few hundred frames of a
// page at most.
inline constexpr std::size_t kMaxObjectsWalked = 1024;

// The page's direct frames (one level) that are browsers showing a page with a readable body,
// their addresses trimmed of white space; "about:blank" left out. The walk ends at `until` and
// after its first kMaxObjectsWalked objects, whatever the page holds: the frames it did not
// reach are left out.
std::vector<std::u16string> FrameUrls(const html::Document& page, win::Deadline until);

// The address of the open browser window that holds a PDF view; "" when no ancestor of the
// view is such a browser's frame.
std::u16string BrowserUrlAbove(win::HWND view);

}  // namespace vl::linkscout
