// Which installed voice reads the wizard's pages: the program's default voice (settings.ini in
// the program folder), mapped through voicemap.ini (lines "description=voice") to the description
// of an installed voice token.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sapi/tokens.h"

namespace vl::firstrun {

// Key "Voice" of section "DefaultSettings" of "\settings.ini" in the program folder (at most 249
// characters); empty when missing.
std::u16string DefaultVoiceName(std::u16string_view programFolder);

// The part before the first "=" of the first line of "\voicemap.ini" that contains the voice
// name (case-sensitive; an empty name matches the first non-empty line). Empty when no line
// matches or the file cannot be read.
std::u16string WantedVoiceDescription(std::u16string_view programFolder,
                                      std::u16string_view voiceName);

// The token the voice keeps: the first whose description equals the wanted one exactly, else
// the last (each token is tried in turn); none when there are no tokens.
std::optional<std::size_t> ChooseVoiceToken(const std::vector<sapi::VoiceToken>& tokens,
                                            std::u16string_view wantedDescription);

}  // namespace vl::firstrun
