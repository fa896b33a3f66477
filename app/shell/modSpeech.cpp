/*
 * Prepares text for speech and makes two small decisions, the next session number and whether an
 * error calls for a local voice. TextWords passes its text through SpacedFullStops before trimming
 * and splitting, while ExtensionWords splits it untouched, so the two can number the words of one
 * text differently. No function keeps state.
 */
#include "app/shell/modSpeech.h"

#include <array>
#include <utility>

#include "platform/vb/strings.h"

namespace vl::app::modSpeech {

std::int16_t NextSession(std::int16_t current) {
    // 98 gives 99, and 99 gives 100, which wraps to 1.
    const int next = current + 1;
    return static_cast<std::int16_t>(next > 99 ? 1 : next);
}

std::u16string SpacedFullStops(std::u16string_view text) {
    std::u16string spaced;
    spaced.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        spaced += text[i];
        if (text[i] != u'.') continue;
        // "3.5" stays whole, while "e.g." becomes "e. g. ". The blank after a closing full stop
        // goes again when TextWords trims.
        const bool digitFollows = i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9';
        if (!digitFollows) spaced += u' ';
    }
    return spaced;
}

std::vector<std::u16string> TextWords(std::u16string_view text) {
    const std::u16string trimmed = vb::Trim(SpacedFullStops(text));
    if (trimmed.empty()) return {};
    // "One. Two" already has its blank and gets a second, so it splits into "One.", an empty word
    // and "Two".
    return vb::Split(trimmed, u" ");
}

std::vector<std::u16string> ExtensionWords(std::u16string_view text) {
    if (vb::Trim(text).empty()) return {};
    return vb::Split(text, u" ");
}

std::u16string Mp3Replaced(std::u16string word) {
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 13> kRules{{
        {u"|", u" bar "},
        {u"\\", u" backslash "},
        {u"\u00B0", u" Degrees "},
        {u"\u2018", u"'"},
        {u"\u2019", u"'"},
        {u"\u201C", u"'"},
        {u"\u201D", u"'"},
        {u"\u00AE", u" Registered Trademark "},
        {u"\u00A9", u" Copyright "},
        {u"&", u" and "},
        {u"\u00F7", u" divided by "},
        {u"\u2022", u" bullet point "},
        {u"`", u"'"},
    }};
    // Rules run one after another over the whole word, so a replacement must not contain a symbol
    // that a later rule looks for.
    for (const auto& [find, replacement] : kRules)
        word = vb::Replace(word, find, replacement);
    return word;
}

bool CallsForLocalVoice(std::int32_t errorNumber) {
    // The codes have their top bit set and do not fit a signed 32-bit number, hence the comparison
    // as unsigned.
    switch (static_cast<std::uint32_t>(errorNumber)) {
        case 0xE0040001:  // the server cannot be reached
        case 0xE0040002:  // the request timed out
        case 0xE0040003:  // the server's response is invalid
        case 0xE0040006:  // an unexpected error on the server
        case 0xE0040008:
            return true;
        default:
            return false;
    }
}

}  // namespace vl::app::modSpeech
