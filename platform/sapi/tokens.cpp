#include "platform/sapi/tokens.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

#include "platform/base/text.h"
#include "platform/sapi/language_ids.h"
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

// The base letters of Latin Extended-A (U+0100 to U+017F), for the letters the ANSI code page
// lacks ("a" of "ā").
constexpr std::u16string_view kLatinExtendedABase =
    u"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    u"lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

// The synthesiser's name of a voice as a description that the ANSI files which name voices
// keep as it is: blanks trimmed, a comma and an apostrophe (which end a field of safevoices.ini)
// as a semicolon and a typographic apostrophe, letters beyond the code page as their base
// letters. Nothing when a character has no such form.
std::optional<std::u16string> AnsiSafeName(std::string_view utf8) {
    std::u16string name;
    for (char16_t c : text::FromUtf8(utf8)) {
        if (c == u',') c = u';';
        if (c == u'\'') c = u'\u2019';
        bool lacking = false;
        text::ToAnsi(std::u16string_view(&c, 1), &lacking);
        if (lacking && c >= 0x100 && c < 0x100 + kLatinExtendedABase.size())
            c = kLatinExtendedABase[c - 0x100];
        else if (lacking)
            return std::nullopt;
        const bool blank = c == u' ' || c == u'\t';
        if (blank && (name.empty() || name.back() == u' ')) continue;
        name += blank ? u' ' : c;
    }
    while (!name.empty() && name.back() == u' ')
        name.pop_back();
    if (name.empty()) return std::nullopt;
    return name;
}

// The voices whose descriptions the shipped voice files name, as every installation gave them.
constexpr std::pair<std::string_view, std::u16string_view> kKeptDescriptions[] = {
    {"gmw/en-US", u"eSpeak English (America)"},
    {"gmw/en", u"eSpeak English (Great Britain)"},
};

std::string FileOf(const std::string& identifier) {
    return identifier.substr(identifier.rfind('/') + 1);
}

// What one token is in the registry: its values and its attributes, below `tokensPath`.
void AddTokenWrites(std::u16string_view tokensPath, const EspeakVoiceToken& t,
                    std::vector<reg::ValueWrite>& writes) {
    const std::u16string path = Join(tokensPath, t.key);
    const std::u16string attributes = Join(path, u"Attributes");
    const auto add = [&](const std::u16string& key, std::u16string name, std::u16string_view v) {
        writes.push_back({key, std::move(name), reg::StringValue(v)});
    };
    add(path, u"", t.description);
    add(path, LanguageValueName(kUserDefaultUILanguage), t.description);
    add(path, u"VoiceName", text::U16(t.voiceName));
    add(attributes, u"Name", t.description);
    if (t.language) add(attributes, u"Language", LanguageValueName(*t.language));
    if (t.gender != synth::Gender::Unknown)
        add(attributes, u"Gender", t.gender == synth::Gender::Male ? u"Male" : u"Female");
    add(attributes, u"Age", u"Adult");
    add(attributes, u"Vendor", u"eSpeak");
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

std::vector<EspeakVoiceToken> EspeakVoiceTokens(const std::vector<synth::VoiceInfo>& voices) {
    std::vector<const synth::VoiceInfo*> speaking;
    for (const auto& v : voices)
        if (!v.identifier.empty() && v.identifier.rfind("mb/", 0) != 0) speaking.push_back(&v);
    // Which of two voices of one name keeps it plainly is decided in identifier order, so that
    // it does not depend on the order the synthesiser lists them in.
    std::vector<std::size_t> byIdentifier(speaking.size());
    for (std::size_t i = 0; i < byIdentifier.size(); ++i)
        byIdentifier[i] = i;
    std::sort(byIdentifier.begin(), byIdentifier.end(), [&](std::size_t a, std::size_t b) {
        return speaking[a]->identifier < speaking[b]->identifier;
    });

    std::vector<EspeakVoiceToken> tokens(speaking.size());
    std::set<std::u16string> descriptions, keys;  // lower case
    const auto claim = [](std::set<std::u16string>& taken, const std::u16string& name) {
        return taken.insert(text::Lower(name)).second;
    };
    for (const auto& [identifier, description] : kKeptDescriptions)
        for (std::size_t i : byIdentifier)
            if (speaking[i]->identifier == identifier) {
                tokens[i].description = description;
                claim(descriptions, tokens[i].description);
            }
    for (std::size_t i : byIdentifier) {
        const synth::VoiceInfo& v = *speaking[i];
        EspeakVoiceToken& t = tokens[i];
        const std::u16string file = text::U16(FileOf(v.identifier));
        t.voiceName = v.identifier;
        t.language = LanguageIdOf(v.language);
        t.gender = v.gender;
        if (t.description.empty()) {
            t.description = AnsiSafeName(v.name).value_or(file);
            if (!claim(descriptions, t.description)) {
                t.description += u" (" + file + u")";
                claim(descriptions, t.description);
            }
        }
        t.key = u"eSpeak_" + file;
        if (!claim(keys, t.key)) {
            std::string whole = v.identifier;
            std::replace(whole.begin(), whole.end(), '/', '_');
            t.key = u"eSpeak_" + text::U16(whole);
            claim(keys, t.key);
        }
    }
    return tokens;
}

bool InstallEspeakVoiceTokens(std::string* error) {
    auto& service = synth::SpeechService::Instance();
    if (!service.Available()) {
        if (error) *error = service.Error();
        return false;
    }
    // Every token in one change of the registry: over a hundred voices make about a thousand
    // values, and the hive file is rewritten whole for each change.
    const auto where = SplitRoot(kVoicesCategory);
    const std::u16string tokensPath = Join(where->path, u"Tokens");
    std::vector<reg::ValueWrite> writes;
    for (const auto& token : EspeakVoiceTokens(service.Voices()))
        AddTokenWrites(tokensPath, token, writes);
    if (const LSTATUS status = reg::WriteValues(where->root, writes); status != ERROR_SUCCESS) {
        if (error)
            *error = "the registry could not be written (error " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

}  // namespace vl::sapi
