// The speech service's voice files, read as plain lines:
//   safevoices.ini  one voice a line: name, id, bookmarks, pitch, volume, speed
//   voicemap.ini    engine voice name=name shown to the user
//   sub.ini         character=replacement text, "#", "[" and blank-led lines skipped
// and what the configuration manager keeps of them besides the voice records themselves.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::speech {

struct SafeVoiceLine {
    std::u16string name;  // exactly as the engine names the voice
    std::int32_t id = 0;
    bool withBookmarks = false;
    std::int32_t pitch = 0;
    std::int32_t volume = 0;
    std::int32_t speed = 0;
};

struct VoiceMapLine {
    std::u16string voice;    // the engine's own name
    std::u16string display;  // what the user sees
};

// A field ends at a comma or an apostrophe; an apostrophe ends the line. Numbers read like atoi;
// missing ones are 0. Bookmarks are on for 1 or more.
SafeVoiceLine ParseSafeVoiceLine(std::string_view ansiLine);
// Text before the first "=" and, with every further "=" dropped, the text after it.
VoiceMapLine ParseVoiceMapLine(std::string_view ansiLine);

// File readers: nullopt when the file cannot be opened. Blank lines of safevoices.ini (no name)
// name no voice and are left out, so they cannot claim an id.
std::optional<std::vector<SafeVoiceLine>> ReadSafeVoices(std::u16string_view path);
std::optional<std::vector<VoiceMapLine>> ReadVoiceMap(std::u16string_view path);
// The substitution pairs in file order: key, value, key, value, ...
std::optional<std::vector<std::u16string>> ReadSubstitutions(std::u16string_view path);

// Name lookups between voice ids, engine voice names and display names, and the substitution
// pairs. Names compare ordinally and with case. Files read again add to the maps; a later line
// replaces an entry of the same key.
class VoiceNames {
public:
    void AddSafeVoice(const SafeVoiceLine& voice) { voiceIds_[voice.id] = voice.name; }
    void AddMapping(const VoiceMapLine& line);

    // The display name, or the name itself when the map has none.
    std::u16string MappedVoiceFromVoice(const std::u16string& voice) const;
    // The engine's name of a display name, or the name itself.
    std::u16string VoiceFromMappedVoice(const std::u16string& mappedVoice) const;
    // The voice of the last line with that id.
    std::optional<std::u16string> VoiceFromId(std::int32_t id) const;

private:
    std::map<std::int32_t, std::u16string> voiceIds_;
    std::map<std::u16string, std::u16string> mappedNames_;
    std::map<std::u16string, std::u16string> voiceNames_;
};

}  // namespace vl::speech
