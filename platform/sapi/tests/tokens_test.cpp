#include "platform/sapi/tokens.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win/registry.h"

namespace {

using namespace vl::sapi;
namespace reg = vl::win::registry;

const VoiceToken* ByDescription(const std::vector<VoiceToken>& tokens, std::u16string_view d) {
    const auto found = std::find_if(tokens.begin(), tokens.end(),
                                    [&](const VoiceToken& t) { return t.description == d; });
    return found == tokens.end() ? nullptr : &*found;
}

TEST(VoiceTokens, InstallsTheEnglishVoicesWithStableDescriptions) {
    EXPECT_TRUE(EnumerateTokens().empty());
    std::string error;
    ASSERT_TRUE(InstallEspeakVoiceTokens(&error)) << error;
    const auto tokens = EnumerateTokens();
    ASSERT_GE(tokens.size(), 3u);
    const VoiceToken* us = ByDescription(tokens, u"eSpeak English (America)");
    ASSERT_NE(us, nullptr);
    EXPECT_EQ(us->voiceName, "gmw/en-US");
    EXPECT_EQ(us->id,
              u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\eSpeak_en-US");
    EXPECT_NE(ByDescription(tokens, u"eSpeak English (Great Britain)"), nullptr);
    EXPECT_NE(ByDescription(tokens, u"eSpeak English (Scotland)"), nullptr);
    for (const auto& t : tokens) {
        EXPECT_EQ(t.voiceName.rfind("mb/", 0), std::string::npos) << "needs mbrola";
        EXPECT_EQ(t.description.rfind(u"eSpeak English", 0), 0u);
    }
    // Installing again changes nothing.
    ASSERT_TRUE(InstallEspeakVoiceTokens());
    const auto again = EnumerateTokens();
    ASSERT_EQ(again.size(), tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i)
        EXPECT_EQ(again[i].description, tokens[i].description);
}

TEST(VoiceTokens, DescriptionIsInTheAskedLanguageElseTheDefault) {
    const std::u16string category = u"HKEY_CURRENT_USER\\Software\\Test\\Voices";
    const std::u16string path = u"Software\\Test\\Voices\\Tokens\\";
    reg::WriteString(reg::HKEY_CURRENT_USER, path + u"B", u"", u"Voice B");
    reg::WriteString(reg::HKEY_CURRENT_USER, path + u"B", u"407", u"Stimme B");
    reg::WriteString(reg::HKEY_CURRENT_USER, path + u"A", u"", u"Voice A");
    reg::Key::Create(reg::HKEY_CURRENT_USER, path + u"C");  // no description at all

    const auto german = EnumerateTokens(category, 0x407);
    ASSERT_EQ(german.size(), 3u);
    EXPECT_EQ(german[0].description, u"Voice A");  // key name order
    EXPECT_EQ(german[1].description, u"Stimme B");
    EXPECT_EQ(german[2].description, u"");
    EXPECT_EQ(german[1].voiceName, "");  // not a voice of ours
    EXPECT_EQ(EnumerateTokens(category, 0x409)[1].description, u"Voice B");

    EXPECT_TRUE(EnumerateTokens(u"HKEY_CURRENT_USER\\Software\\None").empty());
    EXPECT_TRUE(EnumerateTokens(u"HKEY_NOWHERE\\Software\\Test\\Voices").empty());
}

}  // namespace
