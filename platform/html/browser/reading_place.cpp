#include "platform/html/browser/reading_place.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/html/browser/model_browser.h"
#include "platform/html/element.h"
#include "platform/html/element_kinds.h"
#include "platform/html/page_geometry.h"
#include "platform/html/rect.h"
#include "platform/html/tree.h"
#include "platform/win/window.h"

namespace vl::html::model {
namespace {

std::shared_ptr<TextRange> WholeBody(const Document& page) {
    const auto body = page.body();
    const auto asBody = body ? body->asBody() : nullptr;
    return asBody ? asBody->createTextRange() : nullptr;
}

// Where a page's client area lies on the screen, and what of it the window shows.
struct PageOnScreen {
    win::POINT origin;
    win::RECT shown;
};

// What a page answers: its first readable word, shown; a first readable word that is not
// shown (which ends the search in that page: its later words lie further down); or no readable
// word. A frame that shows none of its text leaves the search to go on after the frame, in
// the page around it or the next frame: what lies there may well be shown.
struct Search {
    enum class Found { Shown, NotShown, NoReadableWord } found = Found::NoReadableWord;
    std::optional<ShownWord> word;
};

struct FrameAt {
    detail::NodeId element;
    std::uint32_t cell;
    std::shared_ptr<detail::Tree> page;
};

// The page's frames that show a page, in document order.
std::vector<FrameAt> FramesOf(const Document& page) {
    std::vector<FrameAt> frames;
    auto& tree = *page.tree();
    {
        std::lock_guard lock(tree.sharedStateMutex);
        for (const auto& e : tree.embeddings)
            if (e.browser) frames.push_back({e.element, tree.node(e.element).cellBegin, nullptr});
    }
    for (auto& f : frames)
        f.page = detail::FramePageOf(tree, f.element);
    std::erase_if(frames, [](const FrameAt& f) { return !f.page; });
    std::sort(frames.begin(), frames.end(), [&](const FrameAt& a, const FrameAt& b) {
        return tree.node(a.element).sourceIndex < tree.node(b.element).sourceIndex;
    });
    return frames;
}

Search FirstShownIn(const std::shared_ptr<Document>& page, const PageOnScreen& screen, int depth);

// The frame's page, where its box lies inside what the page around it shows.
Search InFrame(const Document& page, const FrameAt& frame, const PageOnScreen& around, int depth) {
    if (depth >= kMaxFrameDepth) return {};
    const detail::Box box = detail::ScreenBoxOf(*page.tree(), frame.element);
    const PageOnScreen screen{
        .origin = {box.left, box.top},
        .shown = {std::max(box.left, around.shown.left), std::max(box.top, around.shown.top),
                  std::min(box.right, around.shown.right),
                  std::min(box.bottom, around.shown.bottom)}};
    return FirstShownIn(std::make_shared<Document>(frame.page), screen, depth + 1);
}

Search FirstShownIn(const std::shared_ptr<Document>& page, const PageOnScreen& screen, int depth) {
    const auto frames = FramesOf(*page);
    const auto word = WholeBody(*page);
    if (!word) {
        // A frameset: its frames in their order.
        for (const FrameAt& frame : frames)
            if (auto found = InFrame(*page, frame, screen, depth);
                found.found == Search::Found::Shown)
                return found;
        return {};
    }
    word->collapse(true);
    auto nextFrame = frames.begin();
    // Each turn moves on by a word, and the page's text has an end.
    while (word->moveEnd(u"word", 1) == 1) {
        const auto at = word->span();
        for (; nextFrame != frames.end() && long(nextFrame->cell) < at.end; ++nextFrame) {
            if (long(nextFrame->cell) < at.start) continue;  // a frame that takes no place
            if (auto found = InFrame(*page, *nextFrame, screen, depth);
                found.found == Search::Found::Shown)
                return found;
        }
        const auto rects =
            IsReadableWord(word->text().value_or(u"")) ? word->getClientRects() : nullptr;
        const auto first = rects && rects->length().value_or(0) > 0 ? rects->item(0) : nullptr;
        if (first && *first->right() > *first->left()) {
            // Window pixels of the page's client area.
            const long x = *first->left() + std::min(4L, (*first->right() - *first->left()) / 2);
            const long y = (*first->top() + *first->bottom()) / 2;
            const win::POINT point{int(screen.origin.x + x), int(screen.origin.y + y)};
            const win::RECT& shown = screen.shown;
            if (point.x < shown.left || point.x >= shown.right || point.y < shown.top ||
                point.y >= shown.bottom)
                return {.found = Search::Found::NotShown, .word = std::nullopt};
            return {.found = Search::Found::Shown, .word = ShownWord{point, page}};
        }
        word->collapse(false);
    }
    return {};
}

}  // namespace

bool IsReadableWord(std::u16string_view word) {
    for (const char16_t c : word)
        if (c > 127 ? c != 0xA0 : std::isalnum(int(c))) return true;
    return false;
}

std::optional<ShownWord> FirstShownWord(const std::shared_ptr<Document>& page,
                                        win::HWND documentWindow) {
    const win::RECT client = win::GetClientRect(documentWindow);
    const win::POINT origin = win::ClientToScreen(documentWindow, {0, 0});
    const PageOnScreen screen{.origin = origin,
                              .shown = {origin.x + client.left, origin.y + client.top,
                                        origin.x + client.right, origin.y + client.bottom}};
    return FirstShownIn(page, screen, 0).word;
}

std::optional<TextRange::Span> LastReadableWord(const TextRange& range) {
    const auto word = range.duplicate();
    word->collapse(false);
    // Each turn moves back by a word, down to the range's start.
    while (word->moveStart(u"word", -1) == -1 &&
           word->compareEndPoints(u"StartToStart", range).value_or(-1) >= 0) {
        if (IsReadableWord(word->text().value_or(u""))) return word->span();
        word->collapse(true);
    }
    return std::nullopt;
}

std::optional<TextRange::Span> LastReadableWord(const Document& page) {
    const auto body = WholeBody(page);
    return body ? LastReadableWord(*body) : std::nullopt;
}

}  // namespace vl::html::model
