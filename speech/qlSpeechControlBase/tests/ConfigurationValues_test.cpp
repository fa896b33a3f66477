/*
 * Checks how ConfigurationValues reads its two files, using real files in a data folder. Most
 * cases pass file contents to ReadConfig, which writes them through WriteConfig and reads them
 * into a fresh object; cases about repeated reads or missing files call WriteConfig and Read
 * themselves, to keep one object across the steps.
 */
#include "speech/qlSpeechControlBase/ConfigurationValues.h"

#include <gtest/gtest.h>

#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace {

using namespace vl;
using speech::ConfigurationValues;
using Servers = std::vector<std::u16string>;

std::u16string DataFolder() {
    return win::FromHostPath(win::Machine::Root());
}
std::u16string ConfigPath() {
    return win::JoinPath(DataFolder(), u"config.ini");
}

// A null `lang` writes no lang.ini but does not delete one already there; an empty string writes
// an empty file. The ASSERT macros return from the function they stand in, which must be void, and
// so end this helper but not the calling test.
void WriteConfig(const std::string& config, const char* lang = "[locale]\r\nlocale=en\r\n") {
    ASSERT_EQ(win::files::WriteAll(ConfigPath(), config), ERROR_SUCCESS);
    if (lang) {
        ASSERT_EQ(win::files::WriteAll(win::JoinPath(DataFolder(), u"lang.ini"), lang), 0);
    }
}

ConfigurationValues ReadConfig(const std::string& config,
                               const char* lang = "[locale]\r\nlocale=en\r\n") {
    WriteConfig(config, lang);
    ConfigurationValues values;
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(values.Read(ConfigPath()));
    return values;
}

TEST(ConfigurationValues, DefaultsBeforeAnyFile) {
    ConfigurationValues values;
    // No list at all, as opposed to the empty list that a read without servers gives.
    EXPECT_FALSE(values.speechServers());
    EXPECT_EQ(values.locale(), u"en");
    EXPECT_EQ(values.voiceTimeoutMs(), 2000);
    EXPECT_EQ(values.speechTimeoutMs(), 6000);
    EXPECT_EQ(values.streamingLogFile(), u"");
    EXPECT_EQ(values.validPronunciationChars(), u"");
    EXPECT_EQ(values.blankChars(), u"");
}

// The list is as long as the count of distinct numbers, and server n sits at index n-1. Server 2
// alone gives length 1, which 2 exceeds, so the one element stays empty. Numbers -1 and 1 give
// length 2: index 0 is "a", -1 is not listed and index 1 stays empty. "01" reads as 1.
TEST(ConfigurationValues, SpeechServersAreListedByNumber) {
    struct Case {
        std::string config;
        Servers servers;
    } cases[] = {
        {"speechserver1=hostA\r\nspeechserver2=hostB:8080\r\n", {u"hostA", u"hostB:8080"}},
        {"speechserver2=hostB\r\nspeechserver1=hostA\r\n", {u"hostA", u"hostB"}},
        {"speechserver2=x\r\n", {u""}},  // server 1 missing, server 2 beyond the count
        {"speechserver1=old\r\nspeechserver1=new\r\n", {u"new"}},
        {"speechserver01=a\r\nspeechserver3=c\r\nspeechserver2=b\r\n", {u"a", u"b", u"c"}},
        {"speechserver-1=neg\r\nspeechserver1=a\r\n", {u"a", u""}},
        {"[config]\r\nUpdateServer=x\r\n", {}},
    };
    for (const auto& c : cases) {
        // An optional equals a vector only when it holds one, so the last case also shows that the
        // list exists though it is empty.
        EXPECT_EQ(ReadConfig(c.config).speechServers(), c.servers) << c.config;
    }
}

TEST(ConfigurationValues, KeysAreExactAndNumbersReadLikeAtol) {
    auto values = ReadConfig(
        "[config]\r\n"
        "# speechtimeout=99\r\n"
        "voicetimeout = 5\r\n"
        "VoiceTimeout=9\r\n"
        "speechtimeout= 7s\r\n"
        "streaminglog=\r\n"
        "pronchars=abc\xe9\r\n"
        "blankchars=_=.\r\n"
        "unknown=1\r\n"
        "no equals sign\r\n");
    EXPECT_EQ(values.voiceTimeoutMs(), 2000);  // neither the blank nor the case is forgiven
    // The leading blank is skipped and reading stops at the "s": 7 seconds, 7000 ms.
    EXPECT_EQ(values.speechTimeoutMs(), 7000);
    EXPECT_EQ(values.streamingLogFile(), u"");
    EXPECT_EQ(values.validPronunciationChars(), u"abc\u00e9");  // converted from ANSI
    EXPECT_EQ(values.blankChars(), u"_=.");                     // only the first "=" splits
    // A value without digits reads as 0 and replaces the default of 2 seconds.
    EXPECT_EQ(ReadConfig("voicetimeout=abc\r\n").voiceTimeoutMs(), 0);
    // 99999999 * 1000 exceeds the 32-bit range, so the result is held at its maximum.
    EXPECT_EQ(ReadConfig("voicetimeout=99999999\r\n").voiceTimeoutMs(), 2147483647);
}

TEST(ConfigurationValues, LangIniLocaleWinsAndTheLastLineOfAKeyWins) {
    // lang.ini is read after config.ini and assigns the same field.
    EXPECT_EQ(ReadConfig("locale=fr\r\n", "[locale]\r\nlocale=de\r\n").locale(), u"de");
    EXPECT_EQ(ReadConfig("locale=fr\r\nlocale=es\r\n", "[locale]\r\n").locale(), u"es");
    EXPECT_EQ(ReadConfig("", "").locale(), u"en");
}

TEST(ConfigurationValues, CrLfBreaksAreNotPartOfValuesAndAnUnbrokenLastLineIsWhole) {
    auto values = ReadConfig("streaminglog=C:\\log.txt\r\npronchars=xyz", "locale=it");
    EXPECT_EQ(values.streamingLogFile(), u"C:\\log.txt");
    EXPECT_EQ(values.validPronunciationChars(), u"xyz");
    EXPECT_EQ(values.locale(), u"it");
}

TEST(ConfigurationValues, AnOverlongLineIsIgnoredWhole) {
    // The tail of the long line would otherwise read as a line "streaminglog=/tmp/evil".
    const std::string longLine = "blankchars=" + std::string(1987, 'b') + "streaminglog=/tmp/evil";
    // 11 + 1987 = 1998 characters stand before "streaminglog". Neither key of the long line may
    // take effect, yet the line after it must still be read.
    auto values = ReadConfig(longLine + "\r\nspeechtimeout=3\r\n");
    EXPECT_EQ(values.streamingLogFile(), u"");
    EXPECT_EQ(values.blankChars(), u"");
    EXPECT_EQ(values.speechTimeoutMs(), 3000);
}

TEST(ConfigurationValues, ALaterReadKeepsEarlierValuesButReplacesTheServers) {
    ConfigurationValues values;
    // lang.ini is empty on purpose: the default text holds locale=en, which would overwrite "fr".
    WriteConfig("speechserver1=a\r\nvoicetimeout=4\r\nlocale=fr\r\n", "");
    ASSERT_TRUE(values.Read(ConfigPath()));
    WriteConfig("speechtimeout=1\r\n", "");
    ASSERT_TRUE(values.Read(ConfigPath()));
    // Servers are collected afresh in each read and replace the old list, while the other fields
    // change only when their key turns up.
    EXPECT_EQ(values.speechServers(), Servers{});
    EXPECT_EQ(values.voiceTimeoutMs(), 4000);
    EXPECT_EQ(values.speechTimeoutMs(), 1000);
    EXPECT_EQ(values.locale(), u"fr");
}

TEST(ConfigurationValues, MissingConfigFailsAndChangesNothing) {
    ConfigurationValues values;
    WriteConfig("voicetimeout=4\r\nspeechserver1=a\r\n");
    ASSERT_TRUE(values.Read(ConfigPath()));
    ASSERT_EQ(win::files::DeleteFile(ConfigPath()), ERROR_SUCCESS);
    // Read returns before it touches any field, although lang.ini is still there.
    EXPECT_FALSE(values.Read(ConfigPath()));
    EXPECT_EQ(values.voiceTimeoutMs(), 4000);
    EXPECT_EQ(values.speechServers(), Servers{u"a"});
}

TEST(ConfigurationValues, MissingLangIniStillReadsConfig) {
    ConfigurationValues values;
    // Relies on no lang.ini being in the folder: one with locale=en would win over "fr".
    WriteConfig("voicetimeout=4\r\nlocale=fr\r\n", nullptr);
    EXPECT_TRUE(values.Read(ConfigPath()));
    EXPECT_EQ(values.voiceTimeoutMs(), 4000);
    EXPECT_EQ(values.locale(), u"fr");
}

TEST(ConfigurationValues, LangIniLiesBesideConfig) {
    EXPECT_EQ(speech::LangIniPath(u"C:\\data\\config.ini"), u"C:\\data\\lang.ini");
    EXPECT_EQ(speech::LangIniPath(u"/tmp/x/config.ini"), u"/tmp/x/lang.ini");
    // Without a separator the folder part is empty, which leaves a relative name.
    EXPECT_EQ(speech::LangIniPath(u"config.ini"), u"lang.ini");
}

}  // namespace

namespace {

TEST(ConfigurationValues, ShippedFilesGiveTheDefaultsAndTheValidCharacters) {
    vl::speech::ConfigurationValues values;
    ASSERT_TRUE(values.Read(
        vl::win::JoinPath(vl::win::FromHostPath(VOCALINE_SOURCE_DATA_DIR), u"Config.ini")));
    EXPECT_EQ(values.locale(), u"en");
    EXPECT_EQ(values.voiceTimeoutMs(), 2000);
    EXPECT_EQ(values.speechTimeoutMs(), 6000);
    // This field starts empty, so the count can only come from the file; the values checked above
    // equal the built-in defaults whether or not the files set them.
    EXPECT_EQ(values.validPronunciationChars().size(), 62u);  // letters and digits
    EXPECT_EQ(values.streamingLogFile(), u"");
}

}  // namespace
