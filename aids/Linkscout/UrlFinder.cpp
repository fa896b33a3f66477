#include "aids/Linkscout/UrlFinder.h"

#include <exception>

#include "platform/base/text.h"
#include "platform/desktop/shell_windows.h"
#include "platform/html/browser/document_from_window.h"
#include "platform/html/web_browser.h"
#include "platform/win/clock.h"
#include "platform/win/window.h"

namespace vl::linkscout {
namespace {

// The whole reading of a window, the document request and the walk of its frames together: a
// browser that does not answer in it shows nothing, and frames not reached by then are left out.
// The site check reads the window in front on every focus tick, so it may not grow with a page's
// frames.
constexpr std::uint32_t kReadingTimeoutMs = 1000;
// The class-name buffer: longer names are read cut to its size.
constexpr std::size_t kClassNameChars = 255;

std::u16string Trimmed(std::u16string_view text) {
    constexpr std::u16string_view kBlanks = u" \t\r\n\f\v";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::u16string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return std::u16string(text.substr(first, last - first + 1));
}

// One frame's address, or nothing when the frame is not a browser showing a page with a body.
std::optional<std::u16string> FrameUrl(const html::EmbeddedObject& object) {
    const auto browser = object.asWebBrowser();
    if (!browser) return std::nullopt;
    const auto url = browser->LocationURL();
    if (!url) return std::nullopt;
    const auto page = browser->Document();
    if (!page || !page->body()) return std::nullopt;
    return Trimmed(*url);
}

}  // namespace

WindowKind KindOfClass(std::u16string_view className) {
    const std::u16string name = text::Lower(className.substr(0, kClassNameChars));
    if (name == u"avl_avview") return WindowKind::PdfView;
    if (name == u"internet explorer_server") return WindowKind::DocumentWindow;
    return WindowKind::Other;
}

std::vector<std::u16string> FrameUrls(const html::Document& page, win::Deadline until) {
    std::vector<std::u16string> frames;
    const auto objects = page.embeddedObjects();
    if (!objects) return frames;
    for (std::size_t walked = 0; walked < kMaxObjectsWalked; ++walked) {
        if (until && win::Now() >= *until) break;
        const auto object = objects->next();
        if (!object) break;
        try {
            const auto url = FrameUrl(*object);
            if (url && *url != u"about:blank") frames.push_back(*url);
        } catch (const std::exception&) {
            // A frame that fails is skipped; the others are still read.
        }
    }
    return frames;
}

std::u16string BrowserUrlAbove(win::HWND view) {
    const desktop::ShellWindows browsers;
    for (win::HWND ancestor = win::GetParent(view); ancestor; ancestor = win::GetParent(ancestor)) {
        if (!text::EqualsNoCase(win::GetClassName(ancestor), u"IEFrame")) continue;
        for (long i = 0; i < browsers.Count(); ++i)
            if (const auto browser = browsers.Item(i); browser && browser->hwnd == ancestor)
                return browser->LocationURL;
    }
    return {};
}

FoundUrl FindUrl(win::HWND hwnd) {
    try {
        switch (KindOfClass(win::GetClassName(hwnd))) {
            case WindowKind::PdfView:
                return {BrowserUrlAbove(hwnd), {}};
            case WindowKind::Other:
                return {};
            case WindowKind::DocumentWindow:
                break;
        }
        const auto until = win::DeadlineAfterMs(kReadingTimeoutMs);
        const auto page = html::DocumentFromWindow(hwnd, kReadingTimeoutMs);
        if (!page) return {};
        FoundUrl found;
        found.frames = FrameUrls(*page, until);
        found.url = page->url().value_or(u"");
        return found;
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace vl::linkscout
