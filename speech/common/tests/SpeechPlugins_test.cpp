#include "speech/common/SpeechPlugins.h"

#include <gtest/gtest.h>

#include "platform/win/registry.h"

namespace {

using namespace vl;
namespace reg = win::registry;

constexpr CLSID kEngine = MakeGuid("4905585d-2dc7-4d9a-8ffa-a1c2c6447139");
constexpr CLSID kOther = MakeGuid("bf79e3e0-87df-41d0-b9d5-f5875b732c99");

TEST(SpeechPlugins, ValuesComeAndGoButTheKeyStays) {
    ASSERT_EQ(speech::RegisterSpeechPlugin(u"Sapi5", kEngine), S_OK);
    ASSERT_EQ(speech::RegisterSpeechPlugin(u"ECI", kOther), S_OK);
    reg::Value value;
    {
        auto key = reg::Key::Open(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey);
        ASSERT_TRUE(key);
        ASSERT_EQ(reg::QueryValue(key.handle(), u"Sapi5", value), ERROR_SUCCESS);
    }
    EXPECT_EQ(value.type, reg::REG_SZ);
    EXPECT_EQ(reg::ReadString(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey, u"Sapi5"),
              u"{4905585D-2DC7-4D9A-8FFA-A1C2C6447139}");

    EXPECT_EQ(speech::UnregisterSpeechPlugin(u"Sapi5"), S_OK);
    EXPECT_EQ(speech::UnregisterSpeechPlugin(u"Sapi5"), S_OK);  // already gone
    EXPECT_FALSE(reg::ReadString(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey, u"Sapi5"));
    EXPECT_TRUE(reg::ReadString(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey, u"ECI"));

    EXPECT_EQ(speech::UnregisterSpeechPlugin(u"ECI"), S_OK);
    EXPECT_TRUE(reg::Key::Open(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey));
}

TEST(SpeechPlugins, UnregisteringWithoutTheKeyIsNoFailure) {
    EXPECT_EQ(speech::UnregisterSpeechPlugin(u"SpeechServer"), S_OK);
    EXPECT_FALSE(reg::Key::Open(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey));
}

}  // namespace
