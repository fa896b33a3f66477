// Voice tokens: the installed voices as the registry lists them, one key per voice under a
// category's "Tokens" key. A token's default value is its description; a value named by a language
// identifier in hex ("409") holds the description in that language. "VoiceName" names the voice of
// the speech synthesis service that speaks for the token. Its "Attributes" subkey describes the
// voice: its name, its language's identifier (none where the language has none), gender, age and
// vendor.
//
//   HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Speech\Voices\Tokens\eSpeak_de
//       ""="German"  "409"="German"  "VoiceName"="gmw/de"
//   ...\Tokens\eSpeak_de\Attributes
//       "Name"="German"  "Language"="407"  "Gender"="Male"  "Age"="Adult"  "Vendor"="eSpeak"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/synth/voices.h"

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

// What the token of one synthesiser voice holds.
struct EspeakVoiceToken {
    std::u16string key;                     // under "Tokens": "eSpeak_de"
    std::u16string description;             // "German"
    std::string voiceName;                  // "gmw/de"
    std::optional<std::uint16_t> language;  // 0x407
    synth::Gender gender = synth::Gender::Unknown;
};

// The tokens of the synthesiser's voices, in the order given, leaving out those that need
// another synthesiser's data (mbrola's), which cannot speak here. A voice is described by its
// name as the synthesiser lists it ("German", "English (Scotland)"), its blanks trimmed and its
// letters that the ANSI code page lacks given as their base letter ("Maori"), so that the
// description survives the ANSI files that name voices (safevoices.ini, settings.ini). The two
// English voices that those files and voicemap.ini name keep the descriptions every installation
// gave them: "eSpeak English (America)" and "eSpeak English (Great Britain)". Descriptions are
// unique (letter case ignored): a later voice of a name already taken, by identifier order, has
// its file's name added ("Chinese (Cantonese) (yue)"). Keys are "eSpeak_" and the voice's file
// name ("eSpeak_en-US" of "gmw/en-US"), the whole identifier when that is taken.
std::vector<EspeakVoiceToken> EspeakVoiceTokens(const std::vector<synth::VoiceInfo>& voices);

// Installs every voice of this machine's synthesiser as a token of the voices category
// (EspeakVoiceTokens). Installing again rewrites the same tokens. False with `error` filled when
// the synthesiser is unavailable or the registry cannot be written.
bool InstallEspeakVoiceTokens(std::string* error = nullptr);

}  // namespace vl::sapi
