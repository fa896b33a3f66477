/*
 * Checks how the configuration object turns two ini files into the values its getters return. The
 * first test writes config.ini and lang.ini under the machine root, passes only the config.ini
 * path to put_ConfigurationFile and reads the results back. The files have to exist before that
 * call, because it fails for a missing one. The second test passes null to the getters of a fresh
 * object.
 */
#include "speech/qlSpeechControlBase/qlConfigurationSettings.h"

#include <gtest/gtest.h>

#include "platform/com/safearray.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace {

using namespace vl;

std::u16string DataFile(std::u16string_view name) {
    return win::JoinPath(win::FromHostPath(win::Machine::Root()), name);
}

TEST(qlConfigurationSettings, ReadsTheFilesAndHandsOutCopies) {
    auto settings = com::Make<speech::qlConfigurationSettings>().As<IqlConfigurationSettings>();
    com::Variant none, servers;  // out parameters start empty
    // Asked before a file is loaded, the getter succeeds and leaves the variant VT_EMPTY, so a
    // caller must check the type before touching parray.
    ASSERT_EQ(settings->get_SpeechServers(&none), S_OK);
    EXPECT_EQ(none.type(), VT_EMPTY);

    ASSERT_EQ(win::files::WriteAll(DataFile(u"config.ini"),
                                   "[config]\r\nspeechserver1=hostA\r\nspeechserver2=hostB:8080\r\n"
                                   "voicetimeout=5\r\nstreaminglog=C:\\log.txt\r\n"),
              ERROR_SUCCESS);
    ASSERT_EQ(win::files::WriteAll(DataFile(u"lang.ini"), "[locale]\r\nlocale=de\r\n"), 0);
    com::Bstr path(DataFile(u"config.ini"));
    ASSERT_EQ(settings->put_ConfigurationFile(path.get()), S_OK);

    ASSERT_EQ(settings->get_SpeechServers(&servers), S_OK);
    ASSERT_EQ(servers.type(), VT_ARRAY | VT_BSTR);
    const auto list = com::SafeArray::CopyOf(servers.parray);
    EXPECT_EQ(list.LowerBound(), 0);
    EXPECT_EQ(list.ToStrings(), (std::vector<std::u16string>{u"hostA", u"hostB:8080"}));

    LONG voiceMs = 0, speechMs = 0;
    com::Bstr log, locale, chars;
    EXPECT_EQ(settings->get_VoiceTimeout(&voiceMs), S_OK);
    EXPECT_EQ(settings->get_SpeechTimeout(&speechMs), S_OK);
    EXPECT_EQ(settings->get_StreamingLogFile(log.put()), S_OK);
    EXPECT_EQ(settings->get_Locale(locale.put()), S_OK);
    EXPECT_EQ(settings->get_ValidPronunciationChars(chars.put()), S_OK);
    // voicetimeout=5 in the file comes back as 5 * 1000 = 5000; the file gives no speech timeout,
    // so 6000 is the default.
    EXPECT_EQ(voiceMs, 5000);
    EXPECT_EQ(speechMs, 6000);
    EXPECT_EQ(log, u"C:\\log.txt");
    // The locale comes from lang.ini beside the named file; config.ini has no such key.
    EXPECT_EQ(locale, u"de");
    EXPECT_EQ(chars, u"");

    com::Bstr missing(DataFile(u"missing.ini"));
    // A failed load reports E_FAIL and keeps the timeout read earlier.
    EXPECT_EQ(settings->put_ConfigurationFile(missing.get()), E_FAIL);
    EXPECT_EQ(settings->get_VoiceTimeout(&voiceMs), S_OK);
    EXPECT_EQ(voiceMs, 5000);
}

TEST(qlConfigurationSettings, GettersRefuseANullOutPointer) {
    auto settings = com::Make<speech::qlConfigurationSettings>().As<IqlConfigurationSettings>();
    EXPECT_EQ(settings->get_SpeechServers(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_StreamingLogFile(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_ValidPronunciationChars(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_Locale(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_VoiceTimeout(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_SpeechTimeout(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_BlankChars(nullptr), E_POINTER);
}

}  // namespace
