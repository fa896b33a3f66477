// A speech text from the extension, cleaned into the text to speak and to count words in: the
// bookmark marks between the words out, character entities replaced, a few repairs, blanks
// thinned. Every replacement is case-sensitive and replaces all occurrences, left to right, in one
// pass.
#pragma once

#include <string>
#include <string_view>

namespace vl::app::firefox {

// The text before each bookmark mark (`<bookmark mark="...">`) with the marks' own text dropped,
// pieces trimmed and joined with single blanks. Only what comes before the last mark survives: a
// text without any mark becomes empty.
std::u16string StripBookmarks(std::u16string_view text);

// "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;" to their characters, and "the" followed by a
// stray U+00C2 to "the".
std::u16string ReplaceXMLCharacterMarkup(std::u16string_view text);

// The whole cleaning, in order: bookmarks, blanks trimmed, entities, "." to "-" in a text that
// ends with "www" or "http", CR LF removed, the repair table, two blanks to one.
std::u16string CleanSpeechText(std::u16string_view text);

}  // namespace vl::app::firefox
