#include "platform/sapi/speech_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::sapi;

struct Case {
    const char16_t* input;
    std::vector<TextSegment> expected;
};

class SpeechXml : public ::testing::TestWithParam<Case> {};

TEST_P(SpeechXml, ParsesTolerantly) {
    EXPECT_EQ(ParseSpeechText(GetParam().input, true), GetParam().expected) << "input: " << [&] {
        std::string s;
        for (const char16_t* p = GetParam().input; *p; ++p)
            s += static_cast<char>(*p);
        return s;
    }();
}

const SapiProsody kNormal{};

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechXml,
    ::testing::Values(
        Case{u"", {}}, Case{u"Hello world", {{u"Hello world", kNormal, {}}}},
        // Entities and character references, also beyond the basic plane.
        Case{u"a &amp; b &lt;c&gt; &quot;&apos; &#65;&#x42; &#x1F600;",
             {{u"a & b <c> \"' AB \U0001F600", kNormal, {}}}},
        // What starts no tag or entity is plain text.
        Case{u"Tom & Jerry < 3 &bogus; &#xD800; &#; x<y a<b <c>d",
             {{u"Tom & Jerry < 3 &bogus; &#xD800; &#; x<y a<b d", kNormal, {}}}},
        Case{u"<rate speed=\"5\" never closed", {{u"<rate speed=\"5\" never closed", kNormal, {}}}},
        // Elements separate words; bookmarks stand where the next word begins.
        Case{u"<bookmark mark=\"a\"/>one<bookmark mark=\"b\"/>two<bookmark mark='c'/>",
             {{u"one two", kNormal, {{0, u"a"}, {3, u"b"}, {7, u"c"}}}}},
        Case{u"<bookmark mark=\"x&amp;y\"/>z<bookmark/>", {{u"z", kNormal, {{0, u"x&y"}}}}},
        // The prefix a plug-in writes: one segment with the prosody it sets.
        Case{u"<pitch absmiddle=\"-1\"/><volume level=\"80\"/><rate speed=\"0\"/>"
             u"<bookmark mark=\"007:-2\"/><bookmark mark=\"007:0\"/>Hi<bookmark mark=\"007:-1\"/>",
             {{u"Hi", {0, -1, 80}, {{0, u"007:-2"}, {0, u"007:0"}, {2, u"007:-1"}}}}},
        // Empty elements change the rest of the text; relative values add up; values are clamped.
        Case{u"<rate speed=\"5\"/>fast <rate speed=\"3\"/>faster <rate absspeed=\"-30\"/>slow",
             {{u"fast ", {5, 0, 100}, {}},
              {u"faster ", {8, 0, 100}, {}},
              {u"slow", {-10, 0, 100}, {}}}},
        Case{u"<volume level=\"250\"/>a <pitch middle=\"4\"/><pitch middle=\"-9\"/>b",
             {{u"a ", {0, 0, 100}, {}}, {u"b", {0, -5, 100}, {}}}},
        // A start and end tag pair changes only what is between them; nesting restores in turn.
        Case{u"<pitch absmiddle=\"4\">high <volume level=\"10\">soft</volume> high</pitch> low",
             {{u"high ", {0, 4, 100}, {}},
              {u"soft", {0, 4, 10}, {}},
              {u" high", {0, 4, 100}, {}},
              {u" low", kNormal, {}}}},
        // Unknown elements, comments and declarations are skipped but keep their text; names
        // match without case; stray end tags close nothing.
        Case{u"<?xml version=\"1.0\"?><SAPI><Emph>big</EMPH></rate><!-- a > b --> "
             u"<RATE SPEED='2'/>x</sapi>",
             {{u"big ", kNormal, {}}, {u"x", {2, 0, 100}, {}}}},
        Case{u"<Pitch AbsMiddle=\"3\">up</PITCH> down",
             {{u"up", {0, 3, 100}, {}}, {u" down", kNormal, {}}}},
        // A bad number leaves the prosody as it was.
        Case{u"<rate speed=\"fast\"/>a", {{u"a", kNormal, {}}}}));

TEST(SpeechXmlPlain, PlainTextKeepsMarkupAsWritten) {
    EXPECT_EQ(ParseSpeechText(u"<bookmark mark=\"x\"/> &amp;", false),
              (std::vector<TextSegment>{{u"<bookmark mark=\"x\"/> &amp;", kNormal, {}}}));
    EXPECT_TRUE(ParseSpeechText(u"", false).empty());
    EXPECT_TRUE(LooksLikeXml(u"  \r\n<rate speed=\"1\"/>a"));
    EXPECT_FALSE(LooksLikeXml(u"a <rate speed=\"1\"/>"));
    EXPECT_FALSE(LooksLikeXml(u"   "));
}

}  // namespace
