// The speech request's form (application/x-www-form-urlencoded): the voice, the speed, the site
// and the words, each word after a bookmark that the server times.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vl::speech {

// A form value from UTF-8 text (the wire's encoding, so that no character is lost on the way):
// every byte but letters, digits and "*-._" written as %XX ("+" too, which a form would read as
// a blank; a blank is "%20").
std::string escapeParameter(std::string_view utf8Text);

// The text field for the words (UTF-8) of a request: with bookmarks, each escaped word after its
// raw bookmark <bookmark mark="SSS:W"/> (session in at least three digits, word index);
// without, the escaped words joined by "+".
std::string BuildSpeechText(const std::vector<std::string>& words, long session, bool bookmarks);

// The speed as sent: "50" for a speed of 0 or less.
std::string SpeedText(long speed);

// voiceName=V&speedValue=S[&VL=site]&text=T; the site field only when the escaped site is not
// empty. The voice and site are escaped already, the text built by BuildSpeechText.
std::string BuildSpeechForm(std::string_view voiceName, std::string_view speedText,
                            std::string_view site, std::string_view text);

}  // namespace vl::speech
