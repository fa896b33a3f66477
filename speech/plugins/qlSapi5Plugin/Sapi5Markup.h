// The text the SAPI 5 plug-in hands to its voice: a bookmark before every word, whose text carries
// the session and the word's index, and the page's words as text, never as markup.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/com/types.h"

namespace vl::speech {

// "<bookmark mark="%03d:%d"/>": session 7, word 12 give "007:12"; -2 marks the start of the
// request and -1 its end.
std::u16string FormatBookmark(LONG session, LONG word);

struct BookmarkValue {
    LONG session;
    LONG word;
};
// The session and word of a bookmark's text (taken through the ANSI code page and read as the
// runtime's atol reads numbers): the text before the first ":" and the text after it.
BookmarkValue ParseBookmark(std::u16string_view mark);

// A page word as text: "&", "<" and ">" become entities, so that no word can add markup of its
// own (a bookmark, a volume change) or break the markup around it.
std::u16string EscapeWord(std::u16string_view word);

}  // namespace vl::speech
