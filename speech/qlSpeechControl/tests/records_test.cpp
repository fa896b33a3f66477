/*
 * Tests the three small record classes by themselves, made directly without registration. The word
 * is written and read through one interface, while the pronunciation and the voice configuration
 * are filled through a private interface and read through a public one on the same object. Getters
 * refuse a null out pointer with E_POINTER.
 */
#include <gtest/gtest.h>

#include "speech/common/tests/ReadText.h"
#include "speech/qlSpeechControl/qlPronunciation.h"
#include "speech/qlSpeechControl/qlVoiceConfig.h"
#include "speech/qlSpeechControl/qlWord.h"

namespace {

using namespace vl;
using com::Bstr;
using speech::testing::ReadText;

TEST(qlWord, StartsWithThreeEmptyTextsAndKeepsCopies) {
    auto word = com::Make<speech::qlWord>().As<IqlWord>();
    EXPECT_EQ(ReadText(word.get(), &IqlWord::get_Word), u"");
    EXPECT_EQ(ReadText(word.get(), &IqlWord::get_Preword), u"");
    EXPECT_EQ(ReadText(word.get(), &IqlWord::get_Postword), u"");
    EXPECT_EQ(word->get_Word(nullptr), E_POINTER);
    EXPECT_EQ(word->get_Preword(nullptr), E_POINTER);
    EXPECT_EQ(word->get_Postword(nullptr), E_POINTER);

    Bstr chapter(u"Chapter"), two(u"2");
    ASSERT_EQ(word->put_Preword(chapter.get()), S_OK);
    ASSERT_EQ(word->put_Word(two.get()), S_OK);
    // Replaces the caller's string after it was handed over; the record must still read "Chapter",
    // so it cannot depend on the caller's BSTR.
    chapter = Bstr(u"other");
    EXPECT_EQ(ReadText(word.get(), &IqlWord::get_Preword), u"Chapter");
    EXPECT_EQ(ReadText(word.get(), &IqlWord::get_Word), u"2");
    // Null is accepted as a text and clears the word; it is not an error as it is for the getters.
    ASSERT_EQ(word->put_Word(nullptr), S_OK);
    EXPECT_EQ(ReadText(word.get(), &IqlWord::get_Word), u"");
}

TEST(qlPronunciation, IsFilledThroughItsHiddenSide) {
    auto pronunciation = com::Make<speech::qlPronunciation>();
    auto reader = pronunciation.As<IqlPronunciation>();
    EXPECT_EQ(ReadText(reader.get(), &IqlPronunciation::get_Word), u"");
    EXPECT_EQ(reader->get_Word(nullptr), E_POINTER);
    EXPECT_EQ(reader->get_Pronunciation(nullptr), E_POINTER);
    // The second interface belongs to the same object, so what is written here must appear through
    // the reader obtained earlier.
    auto writer = pronunciation.As<IqlPronunciationPrivate>();
    Bstr word(u"SQL"), said(u"sequel");
    ASSERT_EQ(writer->put_Word(word.get()), S_OK);
    ASSERT_EQ(writer->put_Pronunciation(said.get()), S_OK);
    EXPECT_EQ(ReadText(reader.get(), &IqlPronunciation::get_Word), u"SQL");
    EXPECT_EQ(ReadText(reader.get(), &IqlPronunciation::get_Pronunciation), u"sequel");
}

// VARIANT_TRUE is -1, so a plain 1, which C++ would treat as true, is stored as VARIANT_FALSE.
TEST(qlVoiceConfig, BookmarksOnlyForExactlyTrue) {
    struct Case {
        VARIANT_BOOL given, kept;
    } cases[] = {{VARIANT_TRUE, VARIANT_TRUE}, {1, VARIANT_FALSE}, {0, VARIANT_FALSE}};
    for (const auto& c : cases) {
        auto config = com::Make<speech::qlVoiceConfig>();
        // The arguments are id, bookmarks, pitch, volume and speed. The four numbers all differ,
        // so values stored in the wrong place would be noticed.
        ASSERT_EQ(config.As<IqlVoiceManagerConfigPrivate>()->Initialise(12, c.given, -5, 100, 7),
                  S_OK);
        auto values = config.As<IqlVoiceManagerConfig>();
        LONG id = 0, pitch = 0, volume = 0, speed = 0;
        // 3 is neither of the two possible results, so a getter that leaves it untouched fails in
        // every case.
        VARIANT_BOOL bookmarks = 3;
        EXPECT_EQ(values->get_Id(&id), S_OK);
        EXPECT_EQ(values->get_WithBookmarks(&bookmarks), S_OK);
        EXPECT_EQ(values->get_Pitch(&pitch), S_OK);
        EXPECT_EQ(values->get_Volume(&volume), S_OK);
        EXPECT_EQ(values->get_Speed(&speed), S_OK);
        EXPECT_EQ(bookmarks, c.kept) << c.given;
        EXPECT_EQ(id, 12);
        EXPECT_EQ(pitch, -5);
        EXPECT_EQ(volume, 100);
        EXPECT_EQ(speed, 7);
        EXPECT_EQ(values->get_Id(nullptr), E_POINTER);
        EXPECT_EQ(values->get_WithBookmarks(nullptr), E_POINTER);
    }
}

}  // namespace
