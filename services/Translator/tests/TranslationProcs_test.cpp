// The request address: the URL encoding, the character shift with a test key, the day numbers,
// and one whole address for 1 January. Errors show their box and give "".
#include "services/Translator/TranslationProcs.h"

#include <gtest/gtest.h>

#include "platform/desktop/message_box.h"
#include "platform/vb/error.h"
#include "services/Translator/TranslatorObject.h"

namespace {

namespace tr = vl::translator;
namespace desk = vl::desktop;

// 44 printable characters, as the service's key is.
constexpr std::u16string_view kTestKey = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqr";

class TranslationProcs : public ::testing::Test {
protected:
    TranslationProcs() { desk::model::ResetMessageBoxes(); }
    // The texts of the boxes shown since the last look.
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> texts;
        for (const auto& box : desk::model::ShownMessageBoxes())
            texts.push_back(box.text);
        desk::model::ResetMessageBoxes();
        return texts;
    }
};

TEST_F(TranslationProcs, URLEncodeKeepsLettersAndDigitsAndEscapesTheRest) {
    const std::vector<std::pair<std::u16string, std::u16string>> cases = {
        {u"a b", u"a+b"},           {u"&", u"%26"},    {u"\u00e9", u"%E9"}, {u"Az09", u"Az09"},
        {u"-_.~", u"%2D%5F%2E%7E"}, {u"\x01", u"%01"}, {u"", u""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(tr::URLEncode(text), expected);
    EXPECT_TRUE(Boxes().empty());

    EXPECT_EQ(tr::URLEncode(u"a\u012c"), u"") << "code 300";
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{vl::vb::DescriptionOf(9) + u"URLEncode"});
}

TEST_F(TranslationProcs, EncodeShiftsEachCodeByTheKeyAndWorksInTheAnsiCodePage) {
    struct Case {
        std::u16string text, key;
        int shift;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {u"12", u"AB", 0, u"rs"},  // 'A'+'1', then position 2 mod 2 = 0, which means 1: 'A'+'2'
        {u"12", u"AB", 1, u"pq"},  // positions 2 and 3: 'A' both times, minus twice the shift
        {u"1", std::u16string(kTestKey), 0, u"r"},
        // With the NUL key every character keeps its ANSI code: the euro sign is 0x80 there, and
        // a character the code page lacks becomes "?".
        {u"\u00e9\u20ac\u012c", std::u16string(1, u'\0'), 0, u"\u00e9\u0080?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tr::Encode(c.text, c.key, c.shift), c.expected);
    EXPECT_TRUE(Boxes().empty());

    EXPECT_EQ(tr::Encode(u"\u00ff", u"\u00ff", 0), u"") << "a code beyond the code page";
    EXPECT_EQ(tr::Encode(u"a", u"", 0), u"") << "no key";
    EXPECT_EQ(Boxes(), (std::vector<std::u16string>{vl::vb::DescriptionOf(5) + u"Encode",
                                                    vl::vb::DescriptionOf(11) + u"Encode"}));
}

TEST_F(TranslationProcs, TheAddressForTheFirstOfJanuary) {
    const tr::TranslationRequest request{.text = u"a b&c\u00e9",
                                         .fg = u"000000",
                                         .bg = u"FFFFFF",
                                         .dest = u"French",
                                         .source = u"English",
                                         .baseUrl = u"http://tr.test/t.aspx?id=7"};
    // Day "1" and NUL shifted by the key's "A" and "B", then "0" by "A".
    EXPECT_EQ(tr::TranslationUrl(request, 1, kTestKey),
              u"http://tr.test/t.aspx?id=7&source=English&dest=French&fg=000000&bg=FFFFFF"
              u"&key=rBq&value=a+b%26c%E9");

    auto noTarget = request;
    noTarget.dest.clear();
    noTarget.source = u"Old English&dest=Latin";
    const auto url = tr::TranslationUrl(noTarget, 1, kTestKey);
    EXPECT_NE(url.find(u"&source=Old+English%26dest%3DLatin&dest=Spanish&"), std::u16string::npos)
        << "a language cannot add a parameter; no target is Spanish";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TranslationProcs, DayNumbersAndTheirTexts) {
    EXPECT_EQ(tr::DayNumber(2026, 1, 1), 1);
    EXPECT_EQ(tr::DayNumber(2026, 3, 1), 60);
    EXPECT_EQ(tr::DayNumber(2024, 3, 1), 61);
    EXPECT_EQ(tr::DayNumber(2024, 12, 31), 366);
    EXPECT_EQ(tr::DayOfYearText(2026, 1, 1), u"000");
    EXPECT_EQ(tr::DayOfYearText(2026, 2, 1), u"031");
    EXPECT_EQ(tr::DayOfYearText(2024, 12, 31), u"365");
}

TEST_F(TranslationProcs, TheClassesOwnShiftAndKeyTextSections) {
    EXPECT_EQ(tr::EncodeSecondForm(u"AB", u"xyz", 0), u"\u00ba\u00bb");  // 'y' twice
    EXPECT_EQ(tr::EncodeSecondForm(u"AB", u"xyz", 1), u"\u00b8\u00ba");  // 'y', 'z', minus 2
    const auto raised = [](auto&& call) {
        try {
            call();
        } catch (const vl::vb::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(raised([] { tr::EncodeSecondForm(u"A", u"x", 0); }), 5) << "past the key's end";
    EXPECT_EQ(raised([] { tr::EncodeSecondForm(u"\u7fff", u"\u7fff\u7fff", 0); }), 6);

    EXPECT_EQ(tr::KeyTextSection(0.5, 0.5).size(), 50u);  // from 40: 120 - 40 - 20 - 10
    EXPECT_EQ(tr::KeyTextSection(1.0, 0.0).size(), 20u);
    EXPECT_EQ(raised([] { tr::KeyTextSection(0.0, 0.0); }), 5) << "a start of 0";
}

}  // namespace
