/*
 * Checks voice tokens from both ends: as registry keys that are installed and read back, and as
 * plain values derived from a list of voices. The first test takes the real synthesiser's voices
 * through InstallEspeakVoiceTokens and EnumerateTokens, then compares what the registry holds with
 * a table. The second feeds made-up voices straight to EspeakVoiceTokens, so naming clashes can be
 * staged without installing anything. The last two cover the language identifiers and the choice
 * of description by language, the latter on keys written by hand under HKEY_CURRENT_USER.
 */
#include "platform/sapi/tokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/base/text.h"
#include "platform/sapi/language_ids.h"
#include "platform/synth/speech_service.h"
#include "platform/win/registry.h"

namespace {

using namespace vl::sapi;
namespace reg = vl::win::registry;

// The match is exact, letter case included. The result points into `tokens`, so it holds only
// while that vector lives unchanged; null means no such description.
const VoiceToken* ByDescription(const std::vector<VoiceToken>& tokens, std::u16string_view d) {
    const auto found = std::find_if(tokens.begin(), tokens.end(),
                                    [&](const VoiceToken& t) { return t.description == d; });
    return found == tokens.end() ? nullptr : &*found;
}

// A token's attributes, by name.
std::map<std::u16string, std::u16string> AttributesOf(const VoiceToken& token) {
    // The id is cut by length alone, without a look at its root, so this works only for tokens
    // under HKEY_LOCAL_MACHINE.
    const std::u16string prefix = u"HKEY_LOCAL_MACHINE\\";
    const std::u16string path = token.id.substr(prefix.size()) + u"\\Attributes";
    std::map<std::u16string, std::u16string> attributes;
    // A value the registry lacks gets no entry, which lets a caller tell an absent attribute from
    // an empty one.
    for (const char16_t* name : {u"Name", u"Language", u"Gender", u"Age", u"Vendor"})
        if (auto value = reg::ReadString(reg::HKEY_LOCAL_MACHINE, path, name))
            attributes[name] = *value;
    return attributes;
}

TEST(VoiceTokens, InstallsEveryVoiceOfTheSynthesiserUnderUniqueDescriptions) {
    // Needs a registry with no voice tokens yet: one already there would also upset the count
    // below.
    EXPECT_TRUE(EnumerateTokens().empty());
    std::string error;
    ASSERT_TRUE(InstallEspeakVoiceTokens(&error)) << error;
    const auto tokens = EnumerateTokens();
    std::size_t speaking = 0;
    // rfind with position 0 gives 0 only for an identifier that starts with "mb/", the same voices
    // that EspeakVoiceTokens leaves out.
    for (const auto& v : vl::synth::SpeechService::Instance().Voices())
        speaking += v.identifier.rfind("mb/", 0) != 0;
    EXPECT_EQ(tokens.size(), speaking);
    EXPECT_GT(tokens.size(), 100u) << "this machine's synthesiser speaks over a hundred";
    std::set<std::u16string> descriptions;
    for (const auto& t : tokens) {
        // Descriptions are compared in lower case, as EspeakVoiceTokens claims them, so "Twin" and
        // "twin" would count as a repeat.
        EXPECT_TRUE(descriptions.insert(vl::text::Lower(t.description)).second)
            << vl::text::ToUtf8(t.description) << " twice";
        EXPECT_EQ(t.voiceName.rfind("mb/", 0), std::string::npos) << "needs mbrola";
        bool lacking = false;
        // Only the flag matters here; the converted text is dropped.
        vl::text::ToAnsi(t.description, &lacking);
        EXPECT_FALSE(lacking) << vl::text::ToUtf8(t.description);
        EXPECT_EQ(t.description.find_first_of(u",'"), std::u16string::npos);
    }

    // The two English voices that the shipped files name keep their descriptions and keys; the
    // others are named as the synthesiser names them, with their language's identifier.
    const struct {
        std::u16string description;
        std::u16string key;
        std::string voiceName;
        // Written as LanguageValueName writes it, in capital hex digits without leading zeros:
        // 0x080C is "80C".
        std::u16string language;  // empty: none
    } cases[] = {
        {u"eSpeak English (America)", u"eSpeak_en-US", "gmw/en-US", u"409"},
        {u"eSpeak English (Great Britain)", u"eSpeak_en", "gmw/en", u"809"},
        {u"English (Scotland)", u"eSpeak_en-GB-scotland", "gmw/en-GB-scotland", u"809"},
        {u"German", u"eSpeak_de", "gmw/de", u"407"},
        {u"French (Belgium)", u"eSpeak_fr-BE", "roa/fr-BE", u"80C"},
        {u"Portuguese (Brazil)", u"eSpeak_pt-BR", "roa/pt-BR", u"416"},
        {u"Japanese", u"eSpeak_ja", "jpx/ja", u"411"},
        {u"Esperanto", u"eSpeak_eo", "art/eo", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vl::text::ToUtf8(c.description));
        const VoiceToken* t = ByDescription(tokens, c.description);
        // Stops the test on a missing token, since the lines below dereference it.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->id,
                  u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\" + c.key);
        EXPECT_EQ(t->voiceName, c.voiceName);
        auto attributes = AttributesOf(*t);
        EXPECT_EQ(attributes[u"Name"], c.description);
        // A voice whose language has no identifier gets no Language value at all, so absence is
        // read as the table's empty string.
        EXPECT_EQ(attributes.contains(u"Language") ? attributes[u"Language"] : u"", c.language);
        EXPECT_EQ(attributes[u"Gender"], u"Male");
        EXPECT_EQ(attributes[u"Age"], u"Adult");
        EXPECT_EQ(attributes[u"Vendor"], u"eSpeak");
    }

    // Installing again changes nothing.
    ASSERT_TRUE(InstallEspeakVoiceTokens());
    // Keys come from the voices' identifiers, so a second install overwrites the same keys instead
    // of adding new ones.
    const auto again = EnumerateTokens();
    ASSERT_EQ(again.size(), tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i)
        EXPECT_EQ(again[i].description, tokens[i].description);
}

TEST(VoiceTokens, DescriptionsSurviveTheAnsiFilesAndStayUniqueWhateverTheOrder) {
    using vl::synth::VoiceInfo;
    const struct {
        const char* why;
        // Given as name, identifier and language. In "M\xC4\x81ori" the two bytes are U+0101,
        // entry 1 of the base letter table, hence "a".
        std::vector<VoiceInfo> voices;
        std::vector<std::pair<std::u16string, std::u16string>> tokens;  // description, key
    } cases[] = {
        {"a letter beyond the code page becomes its base letter; one within it stays",
         {{"M\xC4\x81ori", "poz/mi", "mi"}, {"Norwegian Bokm\xC3\xA5l", "gmq/nb", "nb"}},
         {{u"Maori", u"eSpeak_mi"}, {u"Norwegian Bokm\u00E5l", u"eSpeak_nb"}}},
        {"blanks trimmed; a comma and an apostrophe would end a field of safevoices.ini",
         {{"Cherokee ", "iro/chr", "chr"},
          {"Chinese (Mandarin,  latin as English)", "sit/cmn", "cmn"},
          {"K'iche'", "myn/quc", "quc"}},
         {{u"Cherokee", u"eSpeak_chr"},
          {u"Chinese (Mandarin; latin as English)", u"eSpeak_cmn"},
          {u"K\u2019iche\u2019", u"eSpeak_quc"}}},
        {"a name with no form in the code page, or none: the file's name",
         {{"\xE6\x97\xA5\xE6\x9C\xAC", "jpx/ja", "ja"}, {"", "x/blank", "zz"}},
         {{u"ja", u"eSpeak_ja"}, {u"blank", u"eSpeak_blank"}}},
        {"one name twice (letter case aside): the later identifier has its file added",
         {{"Twin", "b/two", "b"}, {"twin", "a/one", "a"}},
         {{u"Twin (two)", u"eSpeak_two"}, {u"twin", u"eSpeak_one"}}},
        {"the same the other way round",
         {{"twin", "a/one", "a"}, {"Twin", "b/two", "b"}},
         {{u"twin", u"eSpeak_one"}, {u"Twin (two)", u"eSpeak_two"}}},
        {"one file name in two families: the later has the whole identifier as its key",
         {{"First", "a/same", "a"}, {"Second", "b/same", "b"}},
         {{u"First", u"eSpeak_same"}, {u"Second", u"eSpeak_b_same"}}},
        {"the shipped files' English voices keep their descriptions; mbrola's are left out",
         {{"English (America)", "gmw/en-US", "en-us"},
          {"English (Great Britain)", "gmw/en", "en-gb"},
          {"English (America) mbrola", "mb/mb-us1", "en-us"}},
         {{u"eSpeak English (America)", u"eSpeak_en-US"},
          {u"eSpeak English (Great Britain)", u"eSpeak_en"}}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::u16string, std::u16string>> got;
        // Tokens come back in the order given, though names are claimed in identifier order. With
        // "b/two" listed before "a/one", "a/one" still claims "twin" first; "Twin" then fails in
        // lower case and becomes "Twin (two)", yet stays first in the result.
        for (const auto& t : EspeakVoiceTokens(c.voices))
            got.emplace_back(t.description, t.key);
        EXPECT_EQ(got, c.tokens) << c.why;
    }
}

// A full tag wins over its language alone ("pt-br" is 0x0416, "pt" 0x0816), and further subtags do
// not spoil a match ("en-gb-scotland" is still 0x0809). No identifier is nullopt, not zero, and
// such a voice is installed without a Language attribute.
TEST(VoiceTokens, LanguageIdsOfTagsAndOfTheirLanguages) {
    const struct {
        std::string_view tag;
        std::optional<std::uint16_t> id;
    } cases[] = {
        {"de", 0x0407},
        {"DE", 0x0407},
        {"en-us", 0x0409},
        {"en-gb", 0x0809},
        {"en-gb-scotland", 0x0809},
        {"en-029", 0x2409},
        {"fr-ch", 0x100C},
        {"es", 0x0C0A},
        {"es-419", 0x580A},
        {"pt", 0x0816},
        {"pt-br", 0x0416},
        {"vi-vn-x-south", 0x042A},
        {"chr-US-Qaaa-x-west", 0x045C},
        {"cmn-latn-pinyin", 0x0804},
        {"eo", std::nullopt},
        {"piqd", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIdOf(c.tag), c.id) << c.tag;
}

TEST(VoiceTokens, DescriptionIsInTheAskedLanguageElseTheDefault) {
    const std::u16string category = u"HKEY_CURRENT_USER\\Software\\Test\\Voices";
    const std::u16string path = u"Software\\Test\\Voices\\Tokens\\";
    // B is written before A, so that the order checked below cannot come from the order of
    // writing.
    reg::WriteString(reg::HKEY_CURRENT_USER, path + u"B", u"", u"Voice B");
    reg::WriteString(reg::HKEY_CURRENT_USER, path + u"B", u"407", u"Stimme B");
    reg::WriteString(reg::HKEY_CURRENT_USER, path + u"A", u"", u"Voice A");
    reg::Key::Create(reg::HKEY_CURRENT_USER, path + u"C");  // no description at all

    // Value "407" is looked up first, then the default value: B has both and gives "Stimme B", A
    // falls back to "Voice A", and C, with neither, is still listed with an empty description.
    const auto german = EnumerateTokens(category, 0x407);
    ASSERT_EQ(german.size(), 3u);
    EXPECT_EQ(german[0].description, u"Voice A");  // key name order
    EXPECT_EQ(german[1].description, u"Stimme B");
    EXPECT_EQ(german[2].description, u"");
    EXPECT_EQ(german[1].voiceName, "");  // not a voice of ours
    EXPECT_EQ(EnumerateTokens(category, 0x409)[1].description, u"Voice B");

    // Two ways to get nothing: here the root is known but the key is missing, while below
    // SplitRoot rejects the root name before any key is opened.
    EXPECT_TRUE(EnumerateTokens(u"HKEY_CURRENT_USER\\Software\\None").empty());
    EXPECT_TRUE(EnumerateTokens(u"HKEY_NOWHERE\\Software\\Test\\Voices").empty());
}

}  // namespace
