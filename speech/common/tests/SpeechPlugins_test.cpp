/*
 * Registers two modules that share one key, then removes them in turn. Each removal may take only
 * its own value, so ECI has to be registered still when Sapi5 goes, and the key must remain after
 * both are gone.
 */
#include "speech/common/SpeechPlugins.h"

#include <gtest/gtest.h>

#include "platform/win/registry.h"

namespace {

using namespace vl;
namespace reg = win::registry;

constexpr CLSID kSapi5 = MakeGuid("4905585d-2dc7-4d9a-8ffa-a1c2c6447139");
constexpr CLSID kEci = MakeGuid("bf79e3e0-87df-41d0-b9d5-f5875b732c99");

// Gives nullopt when the value is absent, which the check after unregistering relies on.
std::optional<std::u16string> Entry(std::u16string_view engine) {
    return reg::ReadString(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey, engine);
}

TEST(SpeechPlugins, ValuesComeAndGoWithTheirModulesButTheKeyStays) {
    const com::ModuleDefinition sapi5{.values = {speech::SpeechPluginValue(u"Sapi5", kSapi5)}};
    const com::ModuleDefinition eci{.values = {speech::SpeechPluginValue(u"ECI", kEci)}};
    ASSERT_EQ(com::RegisterModule(sapi5, "/opt/qlSapi5Plugin.so"), S_OK);
    ASSERT_EQ(com::RegisterModule(eci, "/opt/qlECIPlugin.so"), S_OK);

    reg::Value value;
    {
        auto key = reg::Key::Open(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey);
        ASSERT_TRUE(key);
        ASSERT_EQ(reg::QueryValue(key.handle(), u"Sapi5", value), ERROR_SUCCESS);
    }
    // The value is queried raw above because its type matters as well as its text. The text comes
    // back in braces and upper case although the class id was written in lower case.
    EXPECT_EQ(value.type, reg::REG_SZ);
    EXPECT_EQ(Entry(u"Sapi5"), u"{4905585D-2DC7-4D9A-8FFA-A1C2C6447139}");

    EXPECT_EQ(com::UnregisterModule(sapi5), S_OK);
    EXPECT_EQ(com::UnregisterModule(sapi5), S_OK);  // already gone
    EXPECT_FALSE(Entry(u"Sapi5"));
    EXPECT_EQ(Entry(u"ECI"), u"{BF79E3E0-87DF-41D0-B9D5-F5875B732C99}");

    EXPECT_EQ(com::UnregisterModule(eci), S_OK);
    EXPECT_TRUE(reg::Key::Open(reg::HKEY_LOCAL_MACHINE, speech::kSpeechPluginsKey));
}

}  // namespace
