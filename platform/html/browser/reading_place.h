// Where a reader pointed at a page starts and ends, as a user sees it: the first readable word
// that the window shows (the first word of the page with a letter or digit, when it lies in the
// window; a page whose readable text starts below the window, or that has none, shows none) and
// the page's last readable word, by its place in the page's text. The pages of the page's
// frames are read where the frames stand: the first readable word may be a frame's, whose page
// the reader then reads; a frame that shows none of its text is passed over.
#pragma once

#include <memory>
#include <optional>

#include "platform/html/document.h"
#include "platform/html/text_range.h"
#include "platform/win/message_types.h"
#include "platform/win/window_types.h"

namespace vl::html::model {

// Whether a word holds a letter or a digit, so that a reader speaks it.
bool IsReadableWord(std::u16string_view word);

// The page's first readable word, when the document window shows it.
struct ShownWord {
    win::POINT point;  // on the screen, just inside the word
    // The page it is in: the page itself, or the page of a frame it shows (of a frame in that
    // one ...), whose text is then the text read.
    std::shared_ptr<Document> page;
};
// Frames are looked into where they stand among the page's words (a frameset's in their order),
// as deep as the browser loads them; a frame shows what lies inside its box.
std::optional<ShownWord> FirstShownWord(const std::shared_ptr<Document>& page,
                                        win::HWND documentWindow);

// The place in the page's text of its last readable word, or of the range's.
std::optional<TextRange::Span> LastReadableWord(const Document& page);
std::optional<TextRange::Span> LastReadableWord(const TextRange& range);

}  // namespace vl::html::model
