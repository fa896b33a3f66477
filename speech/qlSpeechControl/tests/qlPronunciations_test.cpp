/*
 * Tests one pronunciation list against the file behind it. Opening reads the sections and entries
 * into memory, every successful edit writes the whole file back, and the tests compare the file's
 * exact bytes with the entries the list shows. They also cover edits that cannot be saved, texts
 * the line format cannot hold, and reloading after the file changed on disk. The lists are made
 * directly from the class, so nothing has to be registered.
 */
#include "speech/qlSpeechControl/qlPronunciations.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/com/safearray.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "speech/common/tests/ArrayItems.h"
#include "speech/common/tests/ReadText.h"

namespace {

using namespace vl;
using com::Bstr;
using speech::qlPronunciations;
using speech::testing::ReadText;

class qlPronunciationsTest : public ::testing::Test {
protected:
    std::u16string Path(std::u16string_view name = u"userprons.ini") {
        return win::JoinPath(win::FromHostPath(win::Machine::Root()), name);
    }
    // Overwrites the one default file and opens a new list on it, so File() afterwards shows what
    // that list has saved.
    com::ComPtr<qlPronunciations> Open(const std::string& content) {
        EXPECT_EQ(win::files::WriteAll(Path(), content), ERROR_SUCCESS);
        auto list = com::Make<qlPronunciations>();
        EXPECT_EQ(list->OpenPronunciationFile(Path()), S_OK);
        return list;
    }
    // The substitute text keeps a file that cannot be read apart from an empty one.
    std::string File() { return win::files::ReadAll(Path()).value_or("(missing)"); }
    // Joins each entry as "word=pronunciation". Both texts come back with a blank at the end that
    // the file does not have, hence expected values such as "hello =hallo ".
    static std::vector<std::u16string> Shown(qlPronunciations& list) {
        com::Variant items;
        EXPECT_EQ(list.get_Pronunciations(&items), S_OK);
        std::vector<std::u16string> shown;
        for (const auto& entry : speech::testing::ItemsOf<IqlPronunciation>(items))
            shown.push_back(ReadText(entry.get(), &IqlPronunciation::get_Word) + u"=" +
                            ReadText(entry.get(), &IqlPronunciation::get_Pronunciation));
        return shown;
    }
};

TEST_F(qlPronunciationsTest, EditsRewriteTheFileAtOnce) {
    // A header on a last line without a line break is still a header.
    auto list = Open("# mine\r\n[UserPronunciations]");
    // The outer blanks are trimmed before saving, and the "# mine" comment is lost because the
    // file is rebuilt from the entries.
    ASSERT_EQ(list->AddPronunciation(Bstr(u" Hello ").get(), Bstr(u" heh low ").get()), S_OK);
    EXPECT_EQ(File(), "[UserPronunciations]\r\nHello=heh low\r\n");
    // Words match without regard to case, so this replaces the entry, and the new spelling "hello"
    // replaces "Hello".
    ASSERT_EQ(list->AddPronunciation(Bstr(u"hello").get(), Bstr(u"hallo").get()), S_OK);
    EXPECT_EQ(File(), "[UserPronunciations]\r\nhello=hallo\r\n");
    EXPECT_EQ(Shown(*list), std::vector<std::u16string>{u"hello =hallo "});

    // Changed behind the list's back, so that any write would show. Removing an absent word must
    // not write; the real removal below rebuilds the file from memory, and this text disappears.
    ASSERT_EQ(win::files::WriteAll(Path(), "left alone"), ERROR_SUCCESS);
    EXPECT_EQ(list->RemovePronunciation(Bstr(u"absent").get()), S_FALSE);
    EXPECT_EQ(File(), "left alone");
    EXPECT_EQ(list->RemovePronunciation(Bstr(u"HELLO").get()), S_OK);
    EXPECT_EQ(File(), "[UserPronunciations]\r\n");
}

TEST_F(qlPronunciationsTest, AnEditThatCannotBeSavedIsUndoneAndReported) {
    auto list = Open("[UserPronunciations]\r\nhello=heh low\r\n");
    const com::Variant words(com::SafeArray::OfStrings({u"hello"}));
    const auto spoken = [&] {
        com::Variant found;
        EXPECT_EQ(list->ContextPronunciations(words, &found), 1);
        return com::SafeArray::CopyOf(found.parray).ToStrings();
    };
    // Asked once before the failing edits, so that the last call can show that whatever the lookup
    // keeps was restored as well.
    EXPECT_EQ(spoken(), std::vector<std::u16string>{u"heh low"});
    // Makes the save fail after the edit has been applied; the entries, the file and the lookup
    // must then all be as before.
    ASSERT_EQ(win::files::SetReadOnly(Path(), true), ERROR_SUCCESS);
    EXPECT_TRUE(FAILED(list->AddPronunciation(Bstr(u"new").get(), Bstr(u"noo").get())));
    EXPECT_TRUE(FAILED(list->RemovePronunciation(Bstr(u"hello").get())));
    EXPECT_EQ(Shown(*list), std::vector<std::u16string>{u"hello =heh low "});
    EXPECT_EQ(File(), "[UserPronunciations]\r\nhello=heh low\r\n");
    EXPECT_EQ(spoken(), std::vector<std::u16string>{u"heh low"});
}

// The parts of an entry are joined with ";div;" on both sides of the "=". Two words with one
// pronunciation, or a plain string in place of an array, are refused before anything is stored.
// Removal needs only the words.
TEST_F(qlPronunciationsTest, ContextEntriesTakeArraysOfTheSameLength) {
    auto list = Open("[UserPronunciations]\r\n");
    const com::Variant words(com::SafeArray::OfStrings({u"new", u"york"}));
    const com::Variant two(com::SafeArray::OfStrings({u"noo", u"york"}));
    const com::Variant one(com::SafeArray::OfStrings({u"noo"}));
    EXPECT_EQ(list->AddPronunciationWithContext(words, one), E_INVALIDARG);
    EXPECT_EQ(list->AddPronunciationWithContext(com::Variant(u"new"), two), E_INVALIDARG);
    EXPECT_EQ(list->RemovePronunciationWithContext(com::Variant(u"new")), E_INVALIDARG);
    ASSERT_EQ(list->AddPronunciationWithContext(words, two), S_OK);
    EXPECT_EQ(File(), "[UserPronunciations]\r\nnew;div;york=noo;div;york\r\n");
    EXPECT_EQ(list->RemovePronunciationWithContext(words), S_OK);
}

// ";div;" is refused in either text, even when both sides have equally many parts, because it
// would read back as a context entry. A line break would split the entry over two lines.
TEST_F(qlPronunciationsTest, TextsThatWouldReadBackAsAnotherPairAreRefused) {
    auto list = Open("[UserPronunciations]\r\n");
    struct Case {
        const char16_t *word, *pronunciation;
    } cases[] = {
        {u"x", u"y=z"},  // would come back as "x=y" = "z"
        {u"a;div;b", u"c;div;d"}, {u"a", u"c;div;d"},    {u"a;div;b", u"c"},
        {u"two\r\nlines", u"t"},  {u"t", u"two\nlines"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list->AddPronunciation(Bstr(c.word).get(), Bstr(c.pronunciation).get()),
                  E_INVALIDARG)
            << vl::text::ToUtf8(c.word) << " = " << vl::text::ToUtf8(c.pronunciation);
    EXPECT_EQ(File(), "[UserPronunciations]\r\n");

    // "=" in the words is safe: the line is split at its last "=".
    ASSERT_EQ(list->AddPronunciation(Bstr(u"E=mc2").get(), Bstr(u"e equals m c squared").get()),
              S_OK);
    // Reading the file back is the real check: the line "E=mc2=e equals m c squared" must yield
    // the same pair again.
    ASSERT_EQ(list->ReloadPronunciationFile(), S_OK);
    EXPECT_EQ(Shown(*list), std::vector<std::u16string>{u"E=mc2 =e equals m c squared "});
}

// No section is chosen after opening, so [site7] is active simply because it comes first. The two
// general sections can be selected, but the active section then reads as empty.
TEST_F(qlPronunciationsTest, TheFirstSectionIsActiveAndGeneralSectionsNameNoSite) {
    auto list = Open("[site7]\r\nx=y\r\n[Details]\r\n");
    EXPECT_EQ(ReadText(list.get(), &IqlPronunciationsPrivate::get_ActiveSection), u"[site7]");
    for (const char16_t* general : {u"[Details]", u"[UserPronunciations]"}) {
        list->SetActiveSection(Bstr(general).get());
        EXPECT_EQ(ReadText(list.get(), &IqlPronunciationsPrivate::get_ActiveSection), u"");
    }
    EXPECT_EQ(com::Make<qlPronunciations>()->OpenPronunciationFile(Path(u"none.ini")), E_FAIL);
}

// The save rewrites every line from memory, so an entry of 3000 letters that had been cut or split
// while reading would show in the file. The new entry goes after it.
TEST_F(qlPronunciationsTest, ALineLongerThanTheReadBufferSurvivesASave) {
    const std::string longWord(3000, 'w');
    auto list = Open("[UserPronunciations]\r\n" + longWord + "=long\r\n");
    ASSERT_EQ(list->AddPronunciation(Bstr(u"a").get(), Bstr(u"b").get()), S_OK);
    EXPECT_EQ(File(), "[UserPronunciations]\r\n" + longWord + "=long\r\na=b\r\n");
}

TEST_F(qlPronunciationsTest, ReloadReadsTheFileAgainKeepingTheActiveSection) {
    auto list = Open("[Details]\r\nhello=howdy\r\n[site7]\r\n");
    list->SetActiveSection(Bstr(u"[site7]").get());
    // The entry moves from [Details] to [site7]. Had the reload gone back to the first section,
    // the list would show nothing instead of "ahoy".
    ASSERT_EQ(win::files::WriteAll(Path(), "[Details]\r\n[site7]\r\nhello=ahoy\r\n"),
              ERROR_SUCCESS);
    ASSERT_EQ(list->ReloadPronunciationFile(), S_OK);
    EXPECT_EQ(Shown(*list), std::vector<std::u16string>{u"hello =ahoy "});
    ASSERT_EQ(win::files::DeleteFile(Path()), ERROR_SUCCESS);
    // A reload that fails keeps the entries read before, as the next check shows.
    EXPECT_EQ(list->ReloadPronunciationFile(), E_FAIL);
    EXPECT_EQ(Shown(*list), std::vector<std::u16string>{u"hello =ahoy "});
}

}  // namespace
