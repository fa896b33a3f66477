/*
 * Picks the reading voice in three steps, each fed by the result of the one before: a name from
 * the settings, a description from the map, an index into the tokens. No state is kept between
 * them, and a map that can't be read gives an empty string instead of an error.
 */
#include "setup/FirstRun/WizardVoice.h"

#include "platform/base/text.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"

namespace vl::firstrun {

std::u16string DefaultVoiceName(std::u16string_view programFolder) {
    constexpr std::size_t kBufferChars = 250;
    return text::FromAnsi(win::profile::GetString(std::u16string(programFolder) + u"\\settings.ini",
                                                  "DefaultSettings", "Voice", "", kBufferChars));
}

std::u16string WantedVoiceDescription(std::u16string_view programFolder,
                                      std::u16string_view voiceName) {
    const auto bytes = win::files::ReadAll(std::u16string(programFolder) + u"\\voicemap.ini");
    if (!bytes) return {};
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // Without a further line break the whole remainder is the line, and emptying the rest ends
        // the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::u16string text = text::FromAnsi(line);
        const bool matches =
            voiceName.empty() ? !text.empty() : text.find(voiceName) != std::u16string::npos;
        if (matches) return text.substr(0, text.find(u'='));
    }
    return {};
}

std::optional<std::size_t> ChooseVoiceToken(const std::vector<sapi::VoiceToken>& tokens,
                                            std::u16string_view wantedDescription) {
    // Must come first: with no tokens, size() - 1 below would wrap round to the largest size_t.
    if (tokens.empty()) return std::nullopt;
    for (std::size_t i = 0; i < tokens.size(); ++i)
        if (tokens[i].description == wantedDescription) return i;
    return tokens.size() - 1;
}

}  // namespace vl::firstrun
