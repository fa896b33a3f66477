#include "platform/html/browser/reading_place.h"

#include <algorithm>
#include <cctype>

#include "platform/html/element.h"
#include "platform/html/element_kinds.h"
#include "platform/html/rect.h"
#include "platform/win/window.h"

namespace vl::html::model {
namespace {

std::shared_ptr<TextRange> WholeBody(const Document& page) {
    const auto body = page.body();
    const auto asBody = body ? body->asBody() : nullptr;
    return asBody ? asBody->createTextRange() : nullptr;
}

}  // namespace

bool IsReadableWord(std::u16string_view word) {
    for (const char16_t c : word)
        if (c > 127 ? c != 0xA0 : std::isalnum(int(c))) return true;
    return false;
}

std::optional<win::POINT> FirstShownWord(const Document& page, win::HWND documentWindow) {
    const auto word = WholeBody(page);
    if (!word) return std::nullopt;
    word->collapse(true);
    // Each turn moves on by a word, and the page's text has an end.
    while (word->moveEnd(u"word", 1) == 1) {
        const auto rects =
            IsReadableWord(word->text().value_or(u"")) ? word->getClientRects() : nullptr;
        const auto first = rects && rects->length().value_or(0) > 0 ? rects->item(0) : nullptr;
        if (first && *first->right() > *first->left()) {
            // Window pixels of the document window's client area.
            const win::RECT client = win::GetClientRect(documentWindow);
            const long x = *first->left() + std::min(4L, (*first->right() - *first->left()) / 2);
            const long y = (*first->top() + *first->bottom()) / 2;
            if (x < client.left || x >= client.right || y < client.top || y >= client.bottom)
                return std::nullopt;
            return win::ClientToScreen(documentWindow, {int(x), int(y)});
        }
        word->collapse(false);
    }
    return std::nullopt;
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
