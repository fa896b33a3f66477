#include "speech/qlSpeechControl/PronunciationList.h"

#include <gtest/gtest.h>

namespace {

using vl::speech::PronunciationList;
using Lines = std::vector<std::string>;

PronunciationList Loaded(const Lines& lines) {
    PronunciationList list;
    list.Load(lines, true);
    return list;
}

TEST(PronunciationList, EntryLinesGivePairsByContextLength) {
    const auto list =
        Loaded({"x=ignored before any header", "[Details]", "read;div;the=red;div;the", "x=y=z",
                "no equals sign", "a;div;b=c", "=only a pronunciation"});
    EXPECT_EQ(list.activeSection(), "[Details]");
    const auto& section = *list.ActiveEntries();
    ASSERT_EQ(section.size(), 4u);  // lengths -1, 0, 1, 2
    const auto& context = section.at(2).front();
    EXPECT_EQ(context.words, (Lines{"read", "the"}));
    EXPECT_EQ(context.pronunciations, (Lines{"red", "the"}));
    const auto& single = section.at(1).front();
    EXPECT_EQ(single.words, Lines{"x=y"});  // split at the last "="
    EXPECT_EQ(single.pronunciations, Lines{"z"});
    EXPECT_TRUE(section.at(-1).front().words.empty());
    EXPECT_TRUE(section.at(0).front().words.empty());
}

TEST(PronunciationList, TheWrittenFormKeepsEveryLineItCannotPair) {
    // A context whose parts split differently, and a line without words, are not spoken but stay
    // in the file as written; comments are dropped.
    const auto list = Loaded({"# the user's notes", "[UserPronunciations]", "hello=heh low",
                              "a;div;b=c", "=orphan", "read;div;the=red;div;the"});
    EXPECT_EQ(
        list.WrittenForm(),
        "[UserPronunciations]\na;div;b=c\n=orphan\nhello=heh low\nread;div;the=red;div;the\n");
}

TEST(PronunciationList, EverySectionIsWrittenExactlyOnce) {
    auto list = Loaded({"[Details]", "a=1", "[site1]", "b=2", "[Details]", "c=3", "[site2]"});
    // A header met again starts its section afresh; a section named only by SetActiveSection is
    // created by its first entry.
    list.SetActiveSection("[site3]");
    list.Add({"d"}, {"4"});
    EXPECT_EQ(list.WrittenForm(), "[Details]\nc=3\n[site1]\nb=2\n[site2]\n[site3]\nd=4\n");
}

TEST(PronunciationList, AddTrimsTheTextsAndRemoveIgnoresCaseAndBlanks) {
    auto list = Loaded({"[UserPronunciations]"});
    list.Add({" Hello "}, {" heh low "});
    list.Add({"read", "the"}, {"red", "the"});
    list.Add({""}, {"ignored"});
    EXPECT_EQ(list.WrittenForm(),
              "[UserPronunciations]\nHello=heh low\n=\nread;div;the=red;div;the\n");
    EXPECT_FALSE(list.Remove({"hello", "the"}));  // a context of another length
    EXPECT_TRUE(list.Remove({" HELLO "}));
    EXPECT_FALSE(list.Remove({"HELLO"}));
    EXPECT_TRUE(list.Remove({"READ", "The"}));
}

TEST(PronunciationList, TheEditorsListIsSortedByWordWithoutCase) {
    const auto list = Loaded({"[UserPronunciations]", "Zebra=zee bra", "apple=ap ul",
                              "ZEBRA=zed bra", "new;div;york=noo;div;york"});
    const auto items = list.Display();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].word, "apple ");
    EXPECT_EQ(items[1].word, "new york ");
    EXPECT_EQ(items[1].pronunciation, "noo york ");
    EXPECT_EQ(items[2].word, "ZEBRA ");  // met later, it replaces Zebra
    EXPECT_EQ(items[2].pronunciation, "zed bra ");
}

}  // namespace
