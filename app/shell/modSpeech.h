// The text side of a speech request: how a text becomes the words handed to the speech service,
// how session numbers advance, and which speech failures call for a local voice. The request
// itself and the word events live on the main form (frmMainAct_speech.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/vb/error.h"

namespace vl::app::modSpeech {

// A speech object that must be there (the speech manager and what it handed out): error 91 when
// it is not, as when the set-up failed, instead of a call through nothing.
template <class T>
T* Required(const com::ComPtr<T>& object) {
    if (!object) vb::Raise(vb::kObjectVariableNotSet);
    return object.get();
}

// The session number of the program's own short texts (voice test, tooltips, menu items, the
// pronunciation editor). Requests take 1 to 99, so the word events of an own text never match
// the current request and never move the page's highlight.
inline constexpr std::int16_t kOwnTextSession = 100;

// The session after `current`: 1 to 99, then 1 again.
std::int16_t NextSession(std::int16_t current);

// Every "." gets a blank after it, unless a digit follows (a decimal point stays as it is).
std::u16string SpacedFullStops(std::u16string_view text);

// The words of a text: full stops spaced, then the text trimmed of blanks and split at every
// single blank (two blanks give an empty word). Only the blank separates: tabs and line breaks
// stay inside the words. No words for a text of blanks only.
std::vector<std::u16string> TextWords(std::u16string_view text);

// The words of a text as the Firefox extension numbers them when it highlights them: the text
// split at every single blank as it stands, nothing added after full stops and nothing trimmed
// (a leading blank gives an empty first word, as it does for the extension). No words for a text
// of blanks only.
std::vector<std::u16string> ExtensionWords(std::u16string_view text);

// A word as the MP3 engine should hear it: symbols it would drop or misread spelled out.
std::u16string Mp3Replaced(std::u16string word);

// The speech server's failures after which a local voice takes over: unreachable, timed out,
// an invalid response, an unexpected server error. A busy server is not among them.
bool CallsForLocalVoice(std::int32_t errorNumber);

}  // namespace vl::app::modSpeech
