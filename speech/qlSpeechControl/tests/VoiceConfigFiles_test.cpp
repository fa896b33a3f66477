/*
 * Checks the readers of the voice list, the voice map and the substitution file, first line by
 * line and then on whole files written for the test. VoiceNames is then filled from such lines and
 * asked for names in both directions. The last test reads the data files of the source tree and
 * checks that they agree with each other. The readers answer an optional-like result, empty for a
 * missing file, so it is asserted before it is used.
 */
#include "speech/qlSpeechControl/VoiceConfigFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace {

using namespace vl;
using namespace vl::speech;

// Writes below the test machine's root and returns the full path for the readers. The content goes
// out byte for byte, so each test controls line breaks and blanks exactly.
std::u16string WriteDataFile(std::u16string_view name, const std::string& content) {
    const auto path = win::JoinPath(win::FromHostPath(win::Machine::Root()), name);
    EXPECT_EQ(win::files::WriteAll(path, content), ERROR_SUCCESS);
    return path;
}

TEST(SafeVoiceLine, FieldsReadLikeTheRuntime) {
    // Missing or unreadable numbers give 0 and do not stop the fields after them: "Anna, x3, 1, 2,
    // 3, 4" has id 0 but still pitch 2, volume 3 and speed 4. Bookmarks are on for 1 and 2 but off
    // for 0 and -1. Blanks before a number are skipped, while those around the name belong to it.
    struct Case {
        const char* line;
        const char16_t* name;
        std::int32_t id;
        bool bookmarks;
        std::int32_t pitch, volume, speed;
    } cases[] = {
        {"Microsoft Sam, 12, 1, 0, 100, 5", u"Microsoft Sam", 12, true, 0, 100, 5},
        {"Microsoft Sam, 12, 0, 0, 100, 5", u"Microsoft Sam", 12, false, 0, 100, 5},
        {"Microsoft Sam, 12, -1, 0, 100, 5", u"Microsoft Sam", 12, false, 0, 100, 5},
        {"Microsoft Sam,12,2,-10,80,-3", u"Microsoft Sam", 12, true, -10, 80, -3},
        {"Microsoft Sam", u"Microsoft Sam", 0, false, 0, 0, 0},
        {"Microsoft Sam , 12", u"Microsoft Sam ", 12, false, 0, 0, 0},  // the blank is the name's
        {" Anna,\t3,1", u" Anna", 3, true, 0, 0, 0},
        {"Anna' retired, 3, 1", u"Anna", 0, false, 0, 0, 0},  // an apostrophe ends the line
        {"Anna, 3, 1' no pitch, 4", u"Anna", 3, true, 0, 0, 0},
        {"Anna, x3, 1, 2, 3, 4", u"Anna", 0, true, 2, 3, 4},
        {", 12, 1, 0, 100, 5", u"", 0, false, 0, 0, 0},  // an empty name ends the line
        {"Ren\xe9", u"Ren\u00e9", 0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto voice = ParseSafeVoiceLine(c.line);
        EXPECT_EQ(voice.name, c.name) << c.line;
        EXPECT_EQ(voice.id, c.id) << c.line;
        EXPECT_EQ(voice.withBookmarks, c.bookmarks) << c.line;
        EXPECT_EQ(voice.pitch, c.pitch) << c.line;
        EXPECT_EQ(voice.volume, c.volume) << c.line;
        EXPECT_EQ(voice.speed, c.speed) << c.line;
    }
}

TEST(VoiceMapLine, SplitsAtTheFirstEqualsAndDropsTheOthers) {
    // In "A=B=C" the first "=" ends the voice "A", and the second is dropped from the rest, giving
    // "BC". Blanks are kept on both sides, and a line without "=" is a voice with an empty display
    // name.
    struct Case {
        const char* line;
        const char16_t *voice, *display;
    } cases[] = {
        {"A=B=C", u"A", u"BC"},      {"voice A=display A", u"voice A", u"display A"},
        {" x = y ", u" x ", u" y "}, {"no display", u"no display", u""},
        {"a==", u"a", u""},
    };
    for (const auto& c : cases) {
        const auto line = ParseVoiceMapLine(c.line);
        EXPECT_EQ(line.voice, c.voice) << c.line;
        EXPECT_EQ(line.display, c.display) << c.line;
    }
}

TEST(ReadSafeVoices, OneVoiceALineAndNoneForBlankLines) {
    // Of the five lines, the empty one, the one of blanks and ", 9", which has no name, give no
    // voice, so two remain.
    const auto path = WriteDataFile(
        u"safevoices.ini", "\r\nAnna, 1, 1, 0, 100, 5\r\n   \r\n, 9\r\nBob, 2, 0, 0, 90, 4");
    const auto voices = ReadSafeVoices(path);
    ASSERT_TRUE(voices);
    ASSERT_EQ(voices->size(), 2u);
    EXPECT_EQ((*voices)[0].name, u"Anna");
    EXPECT_EQ((*voices)[1].name, u"Bob");
    EXPECT_EQ((*voices)[1].speed, 4);  // the last line has no break and keeps its last character
    // The file "x" is created, but the name with ".missing" added is not, so the read must fail
    // rather than give an empty list.
    EXPECT_FALSE(ReadSafeVoices(WriteDataFile(u"x", "") + u".missing"));
}

TEST(ReadSubstitutions, PairsInFileOrderWithoutCommentsOrHeaders) {
    // The result is flat, key then value. Unlike the voice map, a value keeps its later "=" signs:
    // "%= per cent=" gives "%" and " per cent=". Lines led by a blank or "#" are passed over even
    // when they hold "=", but an empty key is kept.
    const auto path = WriteDataFile(u"sub.ini",
                                    "[substitutions]\r\n"
                                    "&= and \r\n"
                                    "# a comment=no\r\n"
                                    " blank-led=no\r\n"
                                    "no equals sign\r\n"
                                    "\r\n"
                                    "%= per cent=\r\n"
                                    "=empty key\r\n"
                                    "# trailing comment");
    EXPECT_EQ(
        ReadSubstitutions(path),
        (std::vector<std::u16string>{u"&", u" and ", u"%", u" per cent=", u"", u"empty key"}));
    EXPECT_FALSE(ReadSubstitutions(path + u".missing"));
}

// ASSERT needs a function returning void, hence the helper; a map that cannot be read adds
// nothing.
void AddVoiceMap(VoiceNames& names, std::u16string_view path) {
    const auto lines = ReadVoiceMap(path);
    ASSERT_TRUE(lines);
    for (const auto& line : *lines)
        names.AddMapping(line);
}

TEST(VoiceNames, LookupsFallBackToTheGivenName) {
    VoiceNames names;
    // Only name and id are given, as the lookups tested here use nothing else; the remaining
    // fields take their defaults.
    names.AddSafeVoice({u"Anna", 7});
    names.AddSafeVoice({u"Bob", 7});
    names.AddSafeVoice({u"Carl", 8});
    const auto map = WriteDataFile(u"voicemap.ini", "A=B=C\r\nvoice A=display A");
    AddVoiceMap(names, map);

    EXPECT_EQ(names.VoiceFromId(7), u"Bob");  // the later line wins
    EXPECT_EQ(names.VoiceFromId(8), u"Carl");
    // An unknown id has no name to fall back on, so the result is empty, while the name lookups
    // below give back what they were asked.
    EXPECT_FALSE(names.VoiceFromId(9));
    EXPECT_EQ(names.MappedVoiceFromVoice(u"A"), u"BC");
    EXPECT_EQ(names.VoiceFromMappedVoice(u"BC"), u"A");
    EXPECT_EQ(names.MappedVoiceFromVoice(u"voice A"), u"display A");
    EXPECT_EQ(names.VoiceFromMappedVoice(u"display A"), u"voice A");
    EXPECT_EQ(names.MappedVoiceFromVoice(u"a"), u"a");  // names keep their case
    EXPECT_EQ(names.VoiceFromMappedVoice(u"unknown"), u"unknown");
    EXPECT_FALSE(ReadVoiceMap(map + u".missing"));

    // A second map adds to the first and replaces what it names again.
    AddVoiceMap(names, WriteDataFile(u"more.ini", "A=Z\n"));
    // Only "A" is named again, so its display name changes from "BC" to "Z" and "voice A" keeps
    // the one from the first map.
    EXPECT_EQ(names.MappedVoiceFromVoice(u"A"), u"Z");
    EXPECT_EQ(names.MappedVoiceFromVoice(u"voice A"), u"display A");
}

}  // namespace

namespace {

// The folder is fixed when the tests are built, so these are the real data files and not copies
// under the test root.
std::u16string ShippedFile(std::u16string_view name) {
    return vl::win::JoinPath(vl::win::FromHostPath(VOCALINE_SOURCE_DATA_DIR), name);
}

TEST(ShippedVoiceFiles, EveryVoiceHasItsOwnIdAndTheMapNamesListedVoices) {
    const auto voices = ReadSafeVoices(ShippedFile(u"safevoices.ini"));
    ASSERT_TRUE(voices);
    ASSERT_FALSE(voices->empty());
    VoiceNames names;
    std::set<std::int32_t> ids;
    for (const auto& voice : *voices) {
        // insert answers false in second for an id already in the set. A repeated id would make
        // VoiceFromId find only the later voice.
        EXPECT_TRUE(ids.insert(voice.id).second) << "id " << voice.id << " given twice";
        EXPECT_TRUE(voice.withBookmarks);
        names.AddSafeVoice(voice);
    }
    const auto map = ReadVoiceMap(ShippedFile(u"voicemap.ini"));
    ASSERT_TRUE(map);
    for (const auto& line : *map) {
        // The names must match exactly, case and blanks included, as the map lookups do not fold
        // case.
        EXPECT_TRUE(std::any_of(voices->begin(), voices->end(),
                                [&](const SafeVoiceLine& v) { return v.name == line.voice; }));
    }
    const auto subs = ReadSubstitutions(ShippedFile(u"sub.ini"));
    ASSERT_TRUE(subs);
    // Keys and values alternate, so an odd count would leave a key without its value.
    EXPECT_EQ(subs->size() % 2, 0u);
}

}  // namespace
