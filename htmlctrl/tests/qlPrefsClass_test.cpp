// The html.ini store: loading rules, lookups and their edge cases.
#include <gtest/gtest.h>

#include <functional>

#include "htmlctrl/qlSwitchesClass.h"
#include "htmlctrl/tests/kit.h"

namespace vl::htmlctrl::testing {
namespace {

// The brackets keep an empty or blank text visible in the result: an empty value that was found
// reads "TRUE []".
std::string Answer(bool ok, const std::u16string& out) {
    return std::string(ok ? "TRUE" : "FALSE") + " [" + U8(out) + "]";
}
std::string Answer(bool ok, long out) {
    return std::string(ok ? "TRUE" : "FALSE") + " " + std::to_string(out);
}
// getInt's answer and what it left in a number that was 7.
std::string IntAnswer(const qlPrefsClass& p, const char16_t* section, const char16_t* key) {
    // The 7 shows whether getInt wrote to the number. "TRUE 0" means it stored a 0, "FALSE 7"
    // means it left the caller's value alone.
    long out = 7;
    const bool ok = p.getInt(section, key, out);
    return Answer(ok, out);
}
// Has no separator, so several answers joined in one row run together, as in "TRUEFALSE".
std::string Answer(bool ok) {
    return ok ? "TRUE" : "FALSE";
}

// One row of the table: the store is loaded from ini, ask puts its questions to it, and the joined
// answers must equal expected. The rule is printed when they don't.
struct PrefsCase {
    const char* rule;
    const char* ini;
    std::function<std::string(const qlPrefsClass&)> ask;
    std::string expected;
};

const PrefsCase kPrefsCases[] = {
    {"a section header in capitals is found in any case", "[IECLASSES]\r\nIEFrame\r\n",
     [](const qlPrefsClass& p) { return Answer(p.isListed(u"ieframe", u"ieclasses")); }, "TRUE"},
    {"blanks around = are kept, so the key does not match", "[debug]\r\ndebugfile = yes\r\n",
     [](const qlPrefsClass& p) { return Answer(p.getBool(u"debug", u"debugfile", false)); },
     "FALSE"},
    {"a boolean word in capitals counts", "[debug]\r\ndebugfile=YES\r\n",
     [](const qlPrefsClass& p) { return Answer(p.getBool(u"debug", u"debugfile", false)); },
     "TRUE"},
    {"true, no and false are words too; anything else gives the default",
     "[b]\r\nt=True\r\nn=no\r\nf=FALSE\r\nm=maybe\r\ne=\r\n",
     [](const qlPrefsClass& p) {
         // The first three defaults are the opposite of the word in the file, so only reading the
         // word can give TRUE, FALSE, FALSE. The last three (an unknown word, an empty value, a
         // missing key) must hand back their defaults: true, false, true.
         return Answer(p.getBool(u"b", u"t", false)) + Answer(p.getBool(u"b", u"n", true)) +
                Answer(p.getBool(u"b", u"f", true)) + Answer(p.getBool(u"b", u"m", true)) +
                Answer(p.getBool(u"b", u"e", false)) + Answer(p.getBool(u"b", u"x", true));
     },
     "TRUEFALSEFALSETRUEFALSETRUE"},
    {"a section of comments only is absent", "[frames]\r\n// frame\r\n// iframe\r\n",
     [](const qlPrefsClass& p) {
         // The entry put in beforehand shows that a FALSE answer leaves the caller's list as it
         // was, and it keeps out[0] valid.
         std::vector<std::u16string> out{u"untouched"};
         const bool ok = p.getList(u"frames", out);
         return Answer(ok) + U8(out[0]);
     },
     "FALSEuntouched"},
    {"only the comment line is dropped", "[frames]\r\n// first\r\nframe\r\n",
     [](const qlPrefsClass& p) { return Answer(p.isListed(u"FRAME", u"frames")); }, "TRUE"},
    {"a {space} line is the one-blank entry; {space} inside a line is a blank",
     "[whitespace]\r\n{space}\r\na{space}b{space}\r\n",
     [](const qlPrefsClass& p) {
         // at() throws when fewer than two lines come back, so a lost line ends in a failed test
         // instead of a read past the end of the vector.
         std::vector<std::u16string> out;
         p.getList(u"whitespace", out);
         return "[" + U8(out.at(0)) + "][" + U8(out.at(1)) + "]";
     },
     "[ ][a b ]"},
    {"getInt on a present section without the key: TRUE and 0", "[hover]\r\nother=3\r\n",
     [](const qlPrefsClass& p) { return IntAnswer(p, u"hover", u"time"); }, "TRUE 0"},
    {"getInt without the section: FALSE and the caller's value", "[other]\r\ntime=3\r\n",
     [](const qlPrefsClass& p) { return IntAnswer(p, u"hover", u"time"); }, "FALSE 7"},
    {"getIntDefault: the default without the section, 0 for a value without digits",
     "[limits]\r\nmaxselection=lots\r\n",
     [](const qlPrefsClass& p) {
         // Three situations in one row: no such section gives 10000, "lots" gives 0, and a section
         // that lacks the key also gives 0. The default stands in for a missing section only.
         return std::to_string(p.getIntDefault(u"nolimits", u"maxselection", 10000)) + " " +
                std::to_string(p.getIntDefault(u"limits", u"maxselection", 10000)) + " " +
                std::to_string(p.getIntDefault(u"limits", u"other", 10000));
     },
     "10000 0 10000"},
    {"numbers: the leading integer after blanks and a sign", "[n]\r\na= -12px\r\nb=+7\r\n",
     [](const qlPrefsClass& p) {
         long a = 0, b = 0;
         p.getInt(u"n", u"a", a);
         p.getInt(u"n", u"b", b);
         return std::to_string(a) + " " + std::to_string(b);
     },
     "-12 7"},
    {"numbers beyond a long saturate, as the C runtime's do",
     "[n]\r\na=99999999999999999999\r\nb=-99999999999999999999\r\nc=9223372036854775807\r\n"
     "d=9223372036854775808x\r\ne=-9223372036854775808\r\n",
     [](const qlPrefsClass& p) {
         // Keys a and b lie far outside the range, c and e are exactly its two ends, and d is one
         // above the top with a letter behind it, so it must stop at c's value. The expected
         // numbers are those of a 64-bit long.
         std::string out;
         for (const char16_t* key : {u"a", u"b", u"c", u"d", u"e"}) {
             long n = 0;
             p.getInt(u"n", key, n);
             out += std::to_string(n) + " ";
         }
         return out;
     },
     "9223372036854775807 -9223372036854775808 9223372036854775807 9223372036854775807 "
     "-9223372036854775808 "},
    {"getString: the last matching line wins; the key matches without case",
     "[imagemap]\r\nareatag=area\r\nAREATAG=AREA2\r\n",
     [](const qlPrefsClass& p) {
         // Both lines name the same key once case is ignored, so the second one's AREA2 replaces
         // area.
         std::u16string out = u"x";
         return Answer(p.getString(u"imagemap", u"areatag", out), out);
     },
     "TRUE [AREA2]"},
    {"getString on a present section without the key leaves the caller's text",
     "[imagemap]\r\nimage=img\r\n",
     [](const qlPrefsClass& p) {
         // TRUE tells only that the section exists. A caller that must know whether the key was
         // there has to compare the text with what it put in.
         std::u16string out = u"preset";
         return Answer(p.getString(u"imagemap", u"areatag", out), out);
     },
     "TRUE [preset]"},
    {"getCharValue of code 160 matches chr(160) with an empty value",
     "[replacechars]\r\nchr(160)=\r\n",
     [](const qlPrefsClass& p) {
         // Starting from "x" proves that the empty value is really written: an untouched text
         // would read "TRUE [x]".
         std::u16string out = u"x";
         return Answer(p.getCharValue(u"replacechars", u'\u00a0', out), out);
     },
     "TRUE []"},
    {"a chr key with letters never matches; a one-letter key keeps its case",
     "[replacechars]\r\nchr(abc)=x\r\na=small\r\nCHR(65)=big\r\n",
     [](const qlPrefsClass& p) {
         // Character 0 is asked for because letters read as a number could come out as 0; the "-"
         // that stays shows that chr(abc) names no character. For A, the line a=small is passed
         // over and CHR(65) matches, with chr itself in capitals.
         std::u16string zero = u"-", upper = u"-";
         p.getCharValue(u"replacechars", u'\0', zero);
         p.getCharValue(u"replacechars", u'A', upper);
         return U8(zero) + " " + U8(upper);
     },
     "- big"},
    {"getCharValue: the first line naming the character wins",
     "[replacechars]\r\n&=and\r\nchr(38)=ampersand\r\n",
     [](const qlPrefsClass& p) {
         // The order is the reverse of getString's: here the earlier line wins, so "and" is kept
         // although chr(38) names the same character.
         std::u16string out;
         p.getCharValue(u"replacechars", u'&', out);
         return U8(out);
     },
     "and"},
    {"isCharListed lower-cases each line: A stands for a, not A", "[punc]\r\nA\r\n",
     [](const qlPrefsClass& p) {
         // Only the line is lower-cased, not the character asked for. The line A becomes a, which
         // equals 'a' but no longer equals 'A'.
         return Answer(p.isCharListed(u"punc", u'a')) + Answer(p.isCharListed(u"punc", u'A'));
     },
     "TRUEFALSE"},
    {"isCharListed knows chr(n) lines; anyCharListed tries every character",
     "[whitespace]\r\nchr(13)\r\n",
     [](const qlPrefsClass& p) {
         // In the second question only the third character is listed, so a search that stopped
         // after the first would answer FALSE.
         return Answer(p.isCharListed(u"whitespace", u'\r')) +
                Answer(p.anyCharListed(u"whitespace", u"ab\r")) +
                Answer(p.anyCharListed(u"whitespace", u"ab"));
     },
     "TRUETRUEFALSE"},
    {"isPrefixListed: the value begins with a line, without case; a longer line never matches",
     "[navsuppress]\r\nJAVASCRIPT:\r\nhttp://ads.example/long\r\n",
     [](const qlPrefsClass& p) {
         // The second value is itself the beginning of the listed line, which must not count: the
         // line has to fit inside the value, not the other way round.
         return Answer(p.isPrefixListed(u"javascript:void(0)", u"navsuppress")) +
                Answer(p.isPrefixListed(u"http://ads.example", u"navsuppress"));
     },
     "TRUEFALSE"},
    {"isListed compares whole lines", "[inputs]\r\ninput\r\n",
     [](const qlPrefsClass& p) { return Answer(p.isListed(u"inputs", u"inputs")); }, "FALSE"},
};

class Prefs : public ControlTest {};

TEST_F(Prefs, EdgeTable) {
    // Each row loads its own text over the previous one, so the rows don't depend on their order.
    for (const auto& c : kPrefsCases) {
        LoadIni(c.ini);
        EXPECT_EQ(c.ask(prefs), c.expected) << c.rule;
    }
}

// The last two rows differ in what is absent: one has the section without the key, the other has
// no such section. Both must end at 20000, as an explicit 0 does.
TEST_F(Prefs, MaxWordsComesFromLimitsWithZeroAndAbsentMeaningTheDefault) {
    const struct {
        const char* ini;
        long maxWords;
    } cases[] = {
        {"[limits]\r\nmaxwords=500\r\n", 500},
        {"[limits]\r\nmaxwords=0\r\n", 20000},
        {"[limits]\r\nmaxselection=3\r\n", 20000},
        {"[other]\r\nx=1\r\n", 20000},
    };
    for (const auto& c : cases) {
        LoadIni(c.ini);
        // The options are built anew after each load, so they are seen to follow the text just
        // loaded.
        EXPECT_EQ(qlBuildOptions().maxWords(), c.maxWords) << c.ini;
        EXPECT_EQ(qlBuildOptions().negMaxWords(), -c.maxWords);
    }
}

TEST_F(Prefs, TheSixtyFifthStoredSectionIsNotVisibleAndTheLimitIsTraced) {
    // The comment-only section comes first to show that it takes none of the 64 places. If it did,
    // s64 would be pushed out and the check on it below would fail.
    std::string ini = "[empty]\r\n// nothing\r\n";
    for (int i = 1; i <= 65; ++i)
        ini += "[s" + std::to_string(i) + "]\r\nentry\r\n";
    LoadIni(ini);
    EXPECT_EQ(prefs.count(), 64u);
    EXPECT_FALSE(prefs.isListed(u"entry", u"empty"));
    EXPECT_TRUE(prefs.isListed(u"entry", u"s64"));
    EXPECT_FALSE(prefs.isListed(u"entry", u"s65"));
    // The trace names the first section that found no place, here s65.
    EXPECT_TRUE(
        traced.has("qlPrefsClass::load - more than 64 sections, [s65] not read", TraceKind::Error));
}

TEST_F(Prefs, SectionNamesBeyondTheirBufferAreNotReadAndTheLimitIsTraced) {
    // 50 names of 99 characters: 50 * 100 characters do not fit into 4096.
    std::string ini;
    for (int i = 0; i < 50; ++i) {
        // Adding 100 keeps the number at three digits (100 to 149), so each name is exactly 96 + 3
        // = 99 characters long and no two are alike.
        std::string name = std::string(96, 'n') + std::to_string(100 + i);
        ini += "[" + name + "]\r\nx\r\n";
    }
    LoadIni(ini);
    EXPECT_EQ(prefs.count(), 40u);  // 40 * 100 + the list's end fit; the 41st is cut
    EXPECT_TRUE(traced.has("qlPrefsClass::load - section names beyond 4096 characters not read"));
}

TEST_F(Prefs, LongSectionsAreReadWhole) {
    // A thousand lines of 10 characters and a line end make about 12000 characters, well beyond
    // the 4096 that limit the section names. The last line, 1000 + 999, shows that the tail was
    // read too.
    std::string ini = "[phonenumtemplates]\r\n";
    for (int i = 0; i < 1000; ++i)
        ini += "#,###-" + std::to_string(1000 + i) + "\r\n";
    LoadIni(ini);
    std::vector<std::u16string> lines;
    // Stops the test here on failure, because back() on an empty vector is undefined.
    ASSERT_TRUE(prefs.getList(u"phonenumtemplates", lines));
    EXPECT_EQ(lines.size(), 1000u);
    EXPECT_EQ(U8(lines.back()), "#,###-1999");
}

TEST_F(Prefs, AMissingFileGivesAnEmptyStoreAndReloadReplacesEverything) {
    // Something must be in the store first, or its absence after the second load would prove
    // nothing.
    LoadIni("[inputs]\r\ninput\r\n[limits]\r\nmaxwords=9\r\n");
    ASSERT_TRUE(prefs.isListed(u"input", u"inputs"));
    prefs.load(u"C:\\no\\such\\html.ini");
    EXPECT_EQ(prefs.count(), 0u);
    // The path is remembered even though nothing could be read from it.
    EXPECT_EQ(U8(prefs.path()), "C:\\no\\such\\html.ini");
    EXPECT_FALSE(prefs.isListed(u"input", u"inputs"));
    // The maxwords=9 of the first load is gone as well, so the built-in limit applies again.
    EXPECT_EQ(qlBuildOptions().maxWords(), 20000);
}

TEST_F(Prefs, WithoutAStoreEverySectionIsAbsent) {
    // A null store is turned into a reference that can still be queried, so callers need no null
    // check of their own before asking.
    const qlPrefsClass& none = qlPrefsClass::orNone(nullptr);
    std::vector<std::u16string> list{u"kept"};
    std::u16string text = u"kept";
    long number = 5;
    EXPECT_FALSE(none.getList(u"inputs", list));
    EXPECT_FALSE(none.getString(u"imagemap", u"image", text));
    EXPECT_FALSE(none.getInt(u"hover", u"time", number));
    EXPECT_EQ(none.getIntDefault(u"phonenums", u"threshold", 5), 5);
    EXPECT_TRUE(none.getBool(u"x", u"y", true));
    EXPECT_FALSE(none.getCharValue(u"replacechars", u'&', text));
    EXPECT_FALSE(none.isCharListed(u"punc", u'.'));
    // One comparison covers all three outputs; the text has been through both getString and
    // getCharValue by now.
    EXPECT_EQ(U8(list[0]) + U8(text) + std::to_string(number), "keptkept5");
    EXPECT_FALSE(none.isListed(u"input", u"inputs"));
    EXPECT_FALSE(none.isPrefixListed(u"http://x", u"navsuppress"));
    EXPECT_TRUE(traced.has("FATAL PROGRAM ERROR: Prefs Obj NULL!", TraceKind::Error));
}

TEST_F(Prefs, TheShippedFileLoadsWithTheSectionsTheControlReads) {
    LoadIni(ShippedText("html.ini"));
    // As a section holding only comments counts as absent, each of these needs at least one real
    // line in the shipped file.
    for (const char16_t* section :
         {u"limits", u"debug", u"ieclasses", u"inputs", u"paragraphs", u"exceptions", u"chunk",
          u"listitems", u"hyperlinks", u"whitespace", u"webstarts", u"webends", u"webpron", u"punc",
          u"replacechars", u"phonenumtemplates", u"phonenums", u"phonenumpunc"}) {
        std::vector<std::u16string> lines;
        EXPECT_TRUE(prefs.getList(section, lines)) << U8(section);
    }
    // Both debug switches must be off in the file as shipped.
    EXPECT_FALSE(qlSwitches().debugFile());
    EXPECT_FALSE(qlSwitches().debugScreen());
    EXPECT_EQ(qlBuildOptions().maxWords(), 20000);
}

}  // namespace
}  // namespace vl::htmlctrl::testing
