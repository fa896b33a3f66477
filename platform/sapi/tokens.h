// Voice tokens: the installed voices as the registry lists them, one key per voice under a
// category's "Tokens" key. A token's default value is its description; a value named by a language
// identifier in hex ("409") holds the description in that language. "VoiceName" names the voice of
// the speech synthesis service that speaks for the token.
//
//   HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Speech\Voices\Tokens\eSpeak_en-US
//       ""="eSpeak English (America)"  "409"="eSpeak English (America)"  "VoiceName"="gmw/en-US"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl::sapi {

constexpr std::u16string_view kVoicesCategory =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices";

// The model machine's user interface speaks English (United States).
constexpr std::uint16_t kUserDefaultUILanguage = 0x0409;

struct VoiceToken {
    std::u16string id;           // the token's full key path, root name first
    std::u16string description;  // in the language asked for, else the default description
    std::string voiceName;       // the synthesiser's voice ("gmw/en-US"); empty for foreign tokens
};

// The tokens of a category ("HKEY_LOCAL_MACHINE\..." or "HKEY_CURRENT_USER\..."), in key name
// order, each with its description in `language`. A missing category has no tokens.
std::vector<VoiceToken> EnumerateTokens(std::u16string_view category = kVoicesCategory,
                                        std::uint16_t language = kUserDefaultUILanguage);

// Installs this machine's English synthesiser voices as tokens of the voices category, with
// descriptions that stay the same from one installation to the next ("eSpeak English (America)").
// Installing again rewrites the same tokens. False with `error` filled when the synthesiser is
// unavailable or the registry cannot be written.
bool InstallEspeakVoiceTokens(std::string* error = nullptr);

}  // namespace vl::sapi
