/*
 * Checks how words are matched against a list's entries, and the word helpers used for stripping
 * and comparing. The table test builds a fresh list and lookup for each case, so no case depends
 * on another. The second test keeps one lookup through section changes and edits, where anything
 * remembered from the old list would show as a stale result. The last test calls the helpers
 * directly to see their counters and texts.
 */
#include "speech/qlSpeechControl/PronunciationLookup.h"

#include <gtest/gtest.h>

namespace {

using namespace vl::speech;
using Lines = std::vector<std::string>;

// Characters outside this set, such as "," or "(", may be stripped from a word's ends.
constexpr const char* kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// An empty valid means that no character is valid. expected has one text for each of words, an
// unmatched word included, without the blanks around it.
struct Case {
    const char* what;
    const char* valid;
    Lines entries;  // lines of section "[Details]"
    Lines words;
    Lines expected;
};

TEST(PronunciationLookup, WordsTakeTheBestMatchingEntrysPronunciation) {
    // The lowest score wins. "hello." fits the entry "hello." with nothing stripped but "hello"
    // only after losing its full stop, so "two" is taken although "one" was met first.
    const Case cases[] = {
        {"an invalid end character is dropped with the word",
         kLetters,
         {"hello=heh low"},
         {"Hello,"},
         {"heh low"}},
        {"invalid characters go at both ends",
         kLetters,
         {"hello=heh low"},
         {"(hello)"},
         {"heh low"}},
        {"with no valid characters every end character may go",
         "",
         {"read=red"},
         {"reading"},
         {"red"}},
        {"a context changes its words where they stand together",
         kLetters,
         {"read;div;the=red;div;the"},
         {"I", "read", "the", "book"},
         {"I", "red", "the", "book"}},
        {"a single word scores 1 against the context's 3",
         kLetters,
         {"read;div;the=red;div;the", "read=reed"},
         {"I", "read", "the", "book"},
         {"I", "reed", "the", "book"}},
        {"a context past the end of the words never matches",
         kLetters,
         {"read;div;the=red;div;the"},
         {"the", "read"},
         {"the", "read"}},
        {"fewer stripped characters win",
         kLetters,
         {"hello=one", "hello.=two"},
         {"hello."},
         {"two"}},
        {"at equal scores the entry met first stays",
         kLetters,
         {"hi=first", "HI=second"},
         {"hi"},
         {"first"}},
        {"blanks around a word do not count",
         kLetters,
         {"hello=heh low"},
         {"  hello ", "book "},
         {"heh low", "book"}},
        {"a word is not matched inside another",
         kLetters,
         {"cat=kat"},
         {"catalogue", "concat"},
         {"catalogue", "concat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PronunciationList list;
        // Entries need a header before them, since lines ahead of the first section are ignored;
        // this section also becomes the active one.
        Lines lines{"[Details]"};
        lines.insert(lines.end(), c.entries.begin(), c.entries.end());
        list.Load(lines, true);
        PronunciationLookup lookup;
        Lines results;
        lookup.Lookup(list, ValidCharacters(c.valid), c.words, results);
        EXPECT_EQ(results, c.expected);
    }
}

TEST(PronunciationLookup, FollowsEditsAndTheActiveSection) {
    PronunciationList list;
    list.Load({"[Details]", "hello=howdy", "[site7]", "hello=ahoy"}, true);
    PronunciationLookup lookup;
    Lines results;
    const ValidCharacters valid(kLetters);
    EXPECT_TRUE(lookup.Lookup(list, valid, {"hello"}, results));
    EXPECT_EQ(results, Lines{"howdy"});
    // The same word must now find the other section's entry, without a new lookup object.
    list.SetActiveSection("[site7]");
    lookup.Lookup(list, valid, {"hello"}, results);
    EXPECT_EQ(results, Lines{"ahoy"});
    list.Remove({"hello"});
    // Removing its only entry leaves the active section empty; the "howdy" entry of the inactive
    // section must not be used instead.
    EXPECT_FALSE(lookup.Lookup(list, valid, {"hello"}, results));
    list.Add({"hello"}, {"hi there"});
    lookup.Lookup(list, valid, {"hello"}, results);
    EXPECT_EQ(results, Lines{"hi there"});
}

TEST(PronunciationWords, StrippingAndComparing) {
    const ValidCharacters letters(kLetters);
    // One character goes per call, the end of the word before its start: "(x)" becomes "(x", then
    // "x", and then nothing is left to strip.
    std::string_view word = "(x)";
    EXPECT_EQ(StripEndCharacter(word, letters), Stripped::Suffix);
    EXPECT_EQ(StripEndCharacter(word, letters), Stripped::Prefix);
    EXPECT_EQ(StripEndCharacter(word, letters), Stripped::Nothing);
    EXPECT_EQ(word, "x");
    // With no valid characters any end character may go, so running out of text is what ends the
    // stripping.
    std::string_view empty;
    EXPECT_EQ(StripEndCharacter(empty, ValidCharacters()), Stripped::Nothing);

    std::string text;
    int counter = 0;
    EXPECT_TRUE(MatchStripped("\"Hi!\"", "Hi", text, counter, letters));
    // The count starts at 1 and grows by one for each of the two quotes and the exclamation mark.
    EXPECT_EQ(counter, 4);  // three characters stripped
    EXPECT_EQ(text, "\"Hi!\"");
    counter = 0;
    // A difference in case answers false, yet text is still filled, with the stripped "!" put back
    // after the stored word.
    EXPECT_FALSE(MatchStripped("Hi!", "hi", text, counter, letters));
    EXPECT_EQ(text, "hi!");  // the core replaced by the stored word

    EXPECT_TRUE(CompareWords("NASA,", "nasa", letters));
    EXPECT_FALSE(CompareWords("NASA", "nasa control", letters));
    // Only spaces are trimmed: the tab stops the trimming, so it and the space before it stay.
    EXPECT_EQ(TrimBlanks("  two words \t "), "two words \t");
}

}  // namespace
