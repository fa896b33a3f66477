#include "platform/sapi/tokens.h"

#include <cstdio>
#include <optional>

#include "platform/base/text.h"
#include "platform/synth/speech_service.h"
#include "platform/win/registry.h"

namespace vl::sapi {
namespace {

namespace reg = win::registry;

struct KeyPath {
    reg::HKEY root = 0;
    std::u16string_view path;
};

// "HKEY_LOCAL_MACHINE\SOFTWARE\..." as a root and a path below it.
std::optional<KeyPath> SplitRoot(std::u16string_view full) {
    static constexpr std::pair<std::u16string_view, reg::HKEY> kRoots[] = {
        {u"HKEY_LOCAL_MACHINE", reg::HKEY_LOCAL_MACHINE},
        {u"HKEY_CURRENT_USER", reg::HKEY_CURRENT_USER},
        {u"HKEY_CLASSES_ROOT", reg::HKEY_CLASSES_ROOT},
    };
    const auto slash = full.find(u'\\');
    const std::u16string_view rootName = full.substr(0, slash);
    for (const auto& [name, root] : kRoots) {
        if (text::EqualsNoCase(rootName, name))
            return KeyPath{root, slash == full.npos ? u"" : full.substr(slash + 1)};
    }
    return std::nullopt;
}

std::u16string LanguageValueName(std::uint16_t language) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", language);
    return text::U16(hex);
}

std::u16string Join(std::u16string_view a, std::u16string_view b) {
    std::u16string joined(a);
    joined += u'\\';
    joined += b;
    return joined;
}

// The synthesiser's English voices; those that need another synthesiser's data (mbrola) are left
// out, since they cannot speak here.
std::vector<synth::VoiceInfo> EnglishVoices() {
    std::vector<synth::VoiceInfo> english;
    for (const auto& v : synth::SpeechService::Instance().Voices()) {
        const bool isEnglish = v.language == "en" || v.language.rfind("en-", 0) == 0;
        if (isEnglish && v.identifier.rfind("mb/", 0) != 0) english.push_back(v);
    }
    return english;
}

}  // namespace

std::vector<VoiceToken> EnumerateTokens(std::u16string_view category, std::uint16_t language) {
    std::vector<VoiceToken> tokens;
    const auto where = SplitRoot(category);
    if (!where) return tokens;
    const std::u16string tokensPath = Join(where->path, u"Tokens");
    const reg::Key key = reg::Key::Open(where->root, tokensPath);
    if (!key) return tokens;
    const std::u16string languageName = LanguageValueName(language);
    std::u16string name;
    for (std::uint32_t i = 0;; ++i) {
        const LSTATUS status = reg::EnumKey(key.handle(), i, reg::kUnlimited, name);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) continue;
        const std::u16string path = Join(tokensPath, name);
        VoiceToken token{Join(Join(category, u"Tokens"), name), {}, {}};
        auto description = reg::ReadString(where->root, path, languageName);
        if (!description) description = reg::ReadString(where->root, path, u"");
        token.description = description.value_or(u"");
        token.voiceName =
            text::ToUtf8(reg::ReadString(where->root, path, u"VoiceName").value_or(u""));
        tokens.push_back(std::move(token));
    }
    return tokens;
}

bool InstallEspeakVoiceTokens(std::string* error) {
    auto& service = synth::SpeechService::Instance();
    if (!service.Available()) {
        if (error) *error = service.Error();
        return false;
    }
    const auto where = SplitRoot(kVoicesCategory);
    const std::u16string languageName = LanguageValueName(kUserDefaultUILanguage);
    for (const auto& voice : EnglishVoices()) {
        // The token is named after the voice file ("en-US" of "gmw/en-US"): unique and stable.
        const std::string file = voice.identifier.substr(voice.identifier.rfind('/') + 1);
        const std::u16string path = Join(Join(where->path, u"Tokens"), text::U16("eSpeak_" + file));
        const std::u16string description = text::U16("eSpeak " + voice.name);
        for (const auto& [name, value] :
             {std::pair<std::u16string_view, std::u16string>{u"", description},
              {languageName, description},
              {u"VoiceName", text::U16(voice.identifier)}}) {
            const LSTATUS status = reg::WriteString(where->root, path, name, value);
            if (status != ERROR_SUCCESS) {
                if (error)
                    *error =
                        "the registry could not be written (error " + std::to_string(status) + ")";
                return false;
            }
        }
    }
    return true;
}

}  // namespace vl::sapi
