// The word and sentence units, and how ranges move, expand and clamp by them.
#include <gtest/gtest.h>

#include "platform/html/tests/page.h"

namespace vl::html::testing {
namespace {

using Texts = std::vector<std::string>;

// One page and the units its whole text splits into, in document order; `rule` is printed when the
// case fails.
struct UnitCase {
    const char* rule;
    const char* html;
    Texts units;
};

// The units are cut from the page's text, not from its markup: the two blanks after "can't" count
// as one, and a paragraph break reads as "\r\n" though the source has neither character.
const UnitCase kWordCases[] = {
    {"a word keeps its trailing blanks; an apostrophe between letters starts a unit",
     "I can't  go.",
     {"I ", "can", "'t ", "go."}},
    {"apostrophes inside a word split it each time", "rock'n'roll", {"rock", "'n", "'roll"}},
    {"an apostrophe that ends a word stays with it",
     "the parts' rule",
     {"the ", "parts' ", "rule"}},
    {"a hyphen between letters ends a unit", "well-known fact", {"well-", "known ", "fact"}},
    {"other punctuation stays with its word",
     "Hello, world! (yes) 3.14 e.g. a - b",
     {"Hello, ", "world! ", "(yes) ", "3.14 ", "e.g. ", "a ", "- ", "b"}},
    {"markup inside a word does not split it", "<b>bo</b>ld text", {"bold ", "text"}},
    {"a block break is a unit of its own", "<p>end.</p><p>Next</p>", {"end.", "\r\n", "Next"}},
    {"a BR is a unit of its own", "a<br>b", {"a", "\r\n", "b"}},
    {"in PRE a break keeps the blanks after it", "<pre>  x\n  y</pre>", {"  ", "x", "\r\n  ", "y"}},
    {"an object is a unit of its own", "see<img src=a> it", {"see", " ", "it"}},
};

// Unlike a word, a sentence takes in the break that ends it: "Title\r\n" is one unit here, where
// the word cases have "end." and "\r\n" as two. No break follows the last paragraph, so "Three."
// stands bare.
const UnitCase kSentenceCases[] = {
    {"a sentence ends after . ! ? and the blanks after them; \"Mr. \" ends one",
     "Mr. Smith went. He came! Why? Because.",
     {"Mr. ", "Smith went. ", "He came! ", "Why? ", "Because."}},
    {"closing quotes and brackets stay with their sentence",
     "He said \"Stop.\" Then (he left.) Done",
     {"He said \"Stop.\" ", "Then (he left.) ", "Done"}},
    {"a terminator followed by a letter or digit ends nothing",
     "Pi is 3.14 and e.g.x too. End",
     {"Pi is 3.14 and e.g.x too. ", "End"}},
    {"a block boundary ends a sentence, its break included",
     "<h1>Title</h1><p>Body one. Two</p><p>Three.</p>",
     {"Title\r\n", "Body one. ", "Two\r\n", "Three."}},
    {"a BR ends a sentence", "line<br>next", {"line\r\n", "next"}},
};

TEST(Units, WordsAreTheFixtures) {
    for (const auto& c : kWordCases) {
        Page page(c.html);
        EXPECT_EQ(page.forward(u"word"), c.units) << c.rule;
        // The walk from the end must find the same boundaries as the walk from the start, and its
        // list is compared in the same order.
        EXPECT_EQ(page.backward(u"word"), c.units) << c.rule;
    }
}

TEST(Units, SentencesAreTheFixtures) {
    for (const auto& c : kSentenceCases) {
        Page page(c.html);
        EXPECT_EQ(page.forward(u"sentence"), c.units) << c.rule;
        EXPECT_EQ(page.backward(u"sentence"), c.units) << c.rule;
    }
}

TEST(Units, AWordAtAParagraphEndPlusOneCharacterReachesTheBreak) {
    Page page("<p>One end.</p><p>Next</p>");
    auto word = page.find("end.");
    auto probe = word->duplicate();
    // The break is one position in the stream but two characters of text, so a move of 1 adds both
    // "\r" and "\n".
    EXPECT_EQ(probe->moveEnd(u"character", 1), 1);
    EXPECT_EQ(U8(probe->text()), "end.\r\n");
}

// Moves from a range placed on a word (or collapsed at its start): the count moved and the text
// of the range afterwards.
struct MoveCase {
    const char* from;  // a word of "one two three four"
    bool collapsed;
    enum { Move, MoveStart, MoveEnd } op;
    const char16_t* unit;
    long count;
    // Has the sign of `count` and stops short where the text runs out: from "two ", ten words on
    // finds only "three " and "four", so 2.
    long moved;
    const char* text;
};

// The words start at positions 0, 4, 8 and 14, and the text ends at 18. Moving the start of "two "
// by 2 words takes it from 4 to 14, past the end at 8, so the end follows and the text is empty.
TEST(Units, MovesLandOnUnitsAndClampAtTheEnds) {
    const MoveCase cases[] = {
        {"one", true, MoveCase::Move, u"word", 2, 2, ""},
        {"one", true, MoveCase::MoveEnd, u"word", 1, 1, "one "},
        {"two", false, MoveCase::MoveEnd, u"word", 1, 1, "two three "},
        {"two", false, MoveCase::MoveEnd, u"word", 10, 2, "two three four"},
        {"four", false, MoveCase::MoveEnd, u"word", 1, 0, "four"},
        {"one", false, MoveCase::MoveStart, u"word", -1, 0, "one "},
        {"three", false, MoveCase::MoveStart, u"word", -5, -2, "one two three "},
        {"two", false, MoveCase::MoveStart, u"word", 2, 2, ""},    // drags the end along
        {"three", false, MoveCase::MoveEnd, u"word", -2, -2, ""},  // drags the start back
        {"two", false, MoveCase::Move, u"word", 1, 1, ""},         // collapses to the start first
        {"two", false, MoveCase::Move, u"word", -100, -1, ""},
        {"two", false, MoveCase::MoveStart, u"character", -100, -4, "one two "},
        {"two", false, MoveCase::MoveEnd, u"character", 100, 10, "two three four"},
        {"one", false, MoveCase::MoveEnd, u"sentence", 1, 1, "one two three four"},
    };
    for (const auto& c : cases) {
        Page page("one two three four");
        // The trailing blank makes the range a whole unit; "four" ends the text and has none. The
        // comparison goes through std::string because == on two char pointers would compare
        // addresses.
        auto r = page.find(std::string(c.from) + (std::string(c.from) == "four" ? "" : " "));
        if (c.collapsed) r->collapse(true);
        std::optional<long> moved;
        if (c.op == MoveCase::Move) moved = r->move(c.unit, c.count);
        if (c.op == MoveCase::MoveStart) moved = r->moveStart(c.unit, c.count);
        if (c.op == MoveCase::MoveEnd) moved = r->moveEnd(c.unit, c.count);
        EXPECT_EQ(moved, c.moved) << c.from << " " << c.count;
        EXPECT_EQ(U8(r->text()), c.text) << c.from << " " << c.count;
    }
}

TEST(Units, MovingNWordsFromAWordStartThenExpandingSelectsWordN) {
    Page page("Zero one, can't two-part <b>four</b>.");
    const Texts words = page.forward(u"word");
    for (long n = 0; n < long(words.size()); ++n) {
        auto r = page.all();
        r->collapse(true);
        // As n stays below the number of words, the move is not clamped and the point lands on the
        // start of word n; expand then has only the end to move.
        EXPECT_EQ(r->move(u"word", n), n);
        EXPECT_EQ(r->expand(u"word"), true);
        EXPECT_EQ(U8(r->text()), words[std::size_t(n)]) << n;
    }
}

TEST(Units, ExpandGrowsToWholeUnits) {
    Page page("First one here. Second sentence now.");
    auto r = page.find("ent");  // inside "sentence"
    EXPECT_EQ(r->expand(u"word"), true);
    EXPECT_EQ(U8(r->text()), "sentence ");
    EXPECT_EQ(r->expand(u"word"), false);  // already whole words
    EXPECT_EQ(r->expand(u"sentence"), true);
    EXPECT_EQ(U8(r->text()), "Second sentence now.");

    auto point = page.find("ne h");
    point->collapse(true);  // between "o" and "n" of "one"
    EXPECT_EQ(point->expand(u"character"), true);
    EXPECT_EQ(U8(point->text()), "n");

    auto end = page.all();
    end->collapse(false);
    EXPECT_EQ(end->expand(u"word"), true);  // at the very end: the last word
    EXPECT_EQ(U8(end->text()), "now.");

    // EXPECT_FALSE asks whether the optional holds a value, so this expects a failed call; an
    // answer of false would not pass.
    EXPECT_FALSE(page.all()->expand(u"paragraph"));
    EXPECT_FALSE(page.all()->move(u"Words", 1));
    EXPECT_EQ(page.all()->moveEnd(u"WORD", -1), -1);  // unit names ignore case
}

TEST(Units, AnEmptyPageMovesNowhere) {
    Page page("<p></p>");
    auto r = page.all();
    // Without text both ends sit at 0 and there is nothing to step over, which answers 0 rather
    // than failing.
    EXPECT_EQ(r->moveEnd(u"word", 1), 0);
    EXPECT_EQ(r->move(u"sentence", -1), 0);
    EXPECT_EQ(r->expand(u"word"), false);
    EXPECT_EQ(U8(r->text()), "");
    // There is no cell to take a parent from, so the answer falls back to the body, not the P.
    EXPECT_EQ(U8(r->parentElement()->tagName()), "BODY");
}

}  // namespace
}  // namespace vl::html::testing
