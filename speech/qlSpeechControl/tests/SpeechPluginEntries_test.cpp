/*
 * Checks which values under the plug-in key become engine entries, by writing values at the size
 * limits, just over them and of other types, then reading the key once. The key must not exist
 * when the test starts.
 */
#include "speech/qlSpeechControl/SpeechPluginEntries.h"

#include <gtest/gtest.h>

#include "platform/win/registry.h"
#include "speech/common/SpeechPlugins.h"

namespace {

using namespace vl;
namespace reg = win::registry;
using speech::ReadSpeechPluginEntries;

// A failed ASSERT here leaves only this helper; the test itself runs on.
void Write(std::u16string_view name, std::u16string_view data, std::uint32_t type = reg::REG_SZ) {
    ASSERT_EQ(
        reg::WriteString(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey, name, data, type),
        ERROR_SUCCESS);
}

TEST(SpeechPluginEntries, TextValuesThatFitTheBuffersInTheOrderWritten) {
    // Has to come before the first Write, which creates the key.
    EXPECT_TRUE(ReadSpeechPluginEntries().empty());    // no key
    Write(u"A1 too long", std::u16string(256, u'x'));  // 257 bytes with its NUL
    Write(u"A2" + std::u16string(254, u'n'), u"{22222222-2222-2222-2222-222222222222}");
    Write(u"A3 expand", u"{33333333-3333-3333-3333-333333333333}", reg::REG_EXPAND_SZ);
    // 2 + 253 characters make a name of 255, the longest kept. A5 is the same edge for data: 255
    // characters and the NUL fill 256 bytes.
    Write(u"A4" + std::u16string(253, u'n'), u"fits");
    Write(u"A5 widest", std::u16string(255, u'y'));
    ASSERT_EQ(reg::WriteDword(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey, u"A6", 1),
              ERROR_SUCCESS);
    Write(u"ECI", u"{11111111-1111-1111-1111-111111111111}");
    Write(u"Sapi5", u"short");

    const auto entries = ReadSpeechPluginEntries();
    std::vector<std::u16string> keys;
    for (const auto& entry : entries)
        keys.push_back(entry.key);
    // Passed over: data of 257 bytes, a name of 256 characters, a value that is not REG_SZ.
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"A4" + std::u16string(253, u'n'), u"A5 widest",
                                                 u"ECI", u"Sapi5"}));
    // The positions follow the list of keys just checked: A4 is 0, so A5 is 1.
    EXPECT_EQ(entries[1].engineClass, std::u16string(255, u'y'));
    EXPECT_EQ(entries[2].engineClass, u"{11111111-1111-1111-1111-111111111111}");
    EXPECT_EQ(entries[3].engineClass, u"short");
}

}  // namespace
