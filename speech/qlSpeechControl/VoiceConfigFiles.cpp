/*
 * Turns the voice files' ANSI lines into records and keeps the name maps built from them. The
 * three readers share ForEachLine, which opens a file and hands each line to a parser or handler;
 * FieldCursor cuts safevoices.ini lines into fields. The records then reach VoiceNames through its
 * Add methods, and its lookups answer from what was added so far.
 */
#include "speech/qlSpeechControl/VoiceConfigFiles.h"

#include <algorithm>

#include "platform/base/text.h"
#include "speech/common/AnsiNumber.h"
#include "speech/common/qlTextFile.h"

namespace vl::speech {

namespace {

// The fields of a safevoices.ini line, front to back.
class FieldCursor {
public:
    explicit FieldCursor(std::string_view line) : rest_(line) {}

    // The next field, or nullopt once the line has ended (at its end or at an apostrophe).
    std::optional<std::string_view> Next() {
        if (ended_) return std::nullopt;
        // From "Anna,3,1'note" the calls yield "Anna", "3" and "1", then nullopt. Two commas in a
        // row yield an empty field, not the end.
        const auto stop = rest_.find_first_of(",'");
        const auto field = rest_.substr(0, stop);
        // The npos test has to come first, as `rest_[stop]` would otherwise read outside the view.
        ended_ = stop == std::string_view::npos || rest_[stop] == '\'';
        rest_ = ended_ ? std::string_view() : rest_.substr(stop + 1);
        return field;
    }
    std::int32_t NextNumber() {
        const auto field = Next();
        return field ? AnsiToLong(*field) : 0;
    }
    void End() { ended_ = true; }

private:
    std::string_view rest_;
    bool ended_ = false;
};

bool IsBlankName(std::u16string_view name) {
    // An empty name also counts as blank, since all_of is true for an empty range.
    return std::all_of(name.begin(), name.end(),
                       [](char16_t c) { return c == u' ' || c == u'\t'; });
}

// The view given to `handle` is good only during that call, so a handler must copy what it keeps.
// False means only that the file could not be opened; an empty file gives true.
template <typename Handler>
bool ForEachLine(std::u16string_view path, Handler handle) {
    qlTextFile file;
    if (!file.SetFileAndOpen(path, false)) return false;
    DataFileLines lines(file);
    while (auto line = lines.Next())
        handle(std::string_view(*line));
    return true;
}

}  // namespace

SafeVoiceLine ParseSafeVoiceLine(std::string_view ansiLine) {
    SafeVoiceLine voice;
    FieldCursor fields(ansiLine);
    const auto name = fields.Next();
    voice.name = text::FromAnsi(name.value_or(""));
    // Nothing follows an empty name.
    if (voice.name.empty()) fields.End();
    // The order of these calls is the order of the fields in the line.
    voice.id = fields.NextNumber();
    voice.withBookmarks = fields.NextNumber() >= 1;
    voice.pitch = fields.NextNumber();
    voice.volume = fields.NextNumber();
    voice.speed = fields.NextNumber();
    return voice;
}

VoiceMapLine ParseVoiceMapLine(std::string_view ansiLine) {
    const auto equals = ansiLine.find('=');
    VoiceMapLine line;
    // Without a "=" the position is npos and the whole line becomes the voice name.
    line.voice = text::FromAnsi(ansiLine.substr(0, equals));
    if (equals == std::string_view::npos) return line;
    std::string display(ansiLine.substr(equals + 1));
    // "a=b=c" gives the voice "a" and the display name "bc".
    std::erase(display, '=');
    line.display = text::FromAnsi(display);
    return line;
}

std::optional<std::vector<SafeVoiceLine>> ReadSafeVoices(std::u16string_view path) {
    std::vector<SafeVoiceLine> voices;
    const bool opened = ForEachLine(path, [&](std::string_view line) {
        auto voice = ParseSafeVoiceLine(line);
        if (!IsBlankName(voice.name)) voices.push_back(std::move(voice));
    });
    if (!opened) return std::nullopt;
    return voices;
}

std::optional<std::vector<VoiceMapLine>> ReadVoiceMap(std::u16string_view path) {
    std::vector<VoiceMapLine> lines;
    if (!ForEachLine(path,
                     [&](std::string_view line) { lines.push_back(ParseVoiceMapLine(line)); })) {
        return std::nullopt;
    }
    return lines;
}

std::optional<std::vector<std::u16string>> ReadSubstitutions(std::u16string_view path) {
    std::vector<std::u16string> pairs;
    const bool opened = ForEachLine(path, [&](std::string_view line) {
        // The empty test must stay first, because front() needs at least one character.
        if (line.empty() || line.front() == '#' || line.front() == '[' || line.front() == ' ')
            return;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return;
        pairs.push_back(text::FromAnsi(line.substr(0, equals)));
        // Only the first "=" separates, so "x=a=b" gives the key "x" and the value "a=b". Key and
        // value are pushed together, which keeps the list even in length.
        pairs.push_back(text::FromAnsi(line.substr(equals + 1)));
    });
    if (!opened) return std::nullopt;
    return pairs;
}

// Fills both directions. If two voices share a display name, each still maps to it, but the way
// back leads to the voice added last.
void VoiceNames::AddMapping(const VoiceMapLine& line) {
    mappedNames_[line.voice] = line.display;
    voiceNames_[line.display] = line.voice;
}

std::u16string VoiceNames::MappedVoiceFromVoice(const std::u16string& voice) const {
    const auto it = mappedNames_.find(voice);
    return it == mappedNames_.end() ? voice : it->second;
}

std::u16string VoiceNames::VoiceFromMappedVoice(const std::u16string& mappedVoice) const {
    const auto it = voiceNames_.find(mappedVoice);
    return it == voiceNames_.end() ? mappedVoice : it->second;
}

std::optional<std::u16string> VoiceNames::VoiceFromId(std::int32_t id) const {
    const auto it = voiceIds_.find(id);
    if (it == voiceIds_.end()) return std::nullopt;
    return it->second;
}

}  // namespace vl::speech
