// The speech text's markup: the control writes the page's words between its own bookmark
// elements, so every character of page text that markup could take for its own is written as
// an entity. No page can then add elements or attributes to a speech request.
#pragma once

#include <string>
#include <string_view>

namespace vl::htmlctrl {

// "&", "<", ">", "\"" and "'" as the five predefined entities; every other character as is.
std::u16string escapeSpeechText(std::u16string_view text);
// The same, written at the end of `out`: a speech text of many words is made without a string
// of its own for each.
void appendEscapedSpeechText(std::u16string& out, std::u16string_view text);

}  // namespace vl::htmlctrl
