/*
 * Checks how the manager combines several pronunciation files into one lookup. Files are added by
 * path, each becomes a list, and a request passes an array of word objects through the lists in
 * the order they were added. The tests cover that order, edits and registry changes between
 * requests, the moment at which the valid characters take effect, and the site id drawn from the
 * lists' active sections. The manager is made directly, but the words are created through COM, so
 * the modules must be registered first.
 */
#include "speech/qlSpeechControl/qlPronunciationManager.h"

#include <gtest/gtest.h>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "speech/common/tests/ArrayItems.h"
#include "speech/common/tests/ComponentTest.h"
#include "speech/common/tests/ReadText.h"

namespace {

using namespace vl;
using com::Bstr;

class qlPronunciationManagerTest : public speech::testing::ComponentTest {
protected:
    void SetUp() override {
        ComponentTest::SetUp();
        manager = com::Make<speech::qlPronunciationManager>();
        // The two files share "hello" with different answers, which shows which list won.
        // "NASA=Nasa" differs only in case, and [site7] has no entries because only its name is
        // needed.
        Write(u"userprons.ini", "[UserPronunciations]\r\nhello=heh low\r\nNASA=Nasa\r\n");
        Write(u"pron.ini", "[Details]\r\nhello=howdy\r\nread=red\r\n[site7]\r\n");
    }
    std::u16string Path(std::u16string_view name) {
        return win::JoinPath(win::FromHostPath(win::Machine::Root()), name);
    }
    void Write(std::u16string_view name, const std::string& content) {
        ASSERT_EQ(win::files::WriteAll(Path(name), content), ERROR_SUCCESS);
    }
    // The list pointer is optional: the manager accepts null from callers that only want the file
    // added.
    HRESULT Add(std::u16string_view name, IqlPronunciations** list = nullptr) {
        return manager->AddPronunciationFile(Bstr(Path(name)).get(), list);
    }
    // Has to be called before Add for a list to use these letters, since a list already added does
    // not receive them.
    void SetValidLetters() {
        manager->put_ValidPronunciationChars(
            Bstr(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").get());
    }
    // Builds the request as a VT_DISPATCH array of qlWord objects. Each is created through COM, so
    // this works only while that class is registered.
    static com::Variant Words(const std::vector<std::u16string>& texts) {
        com::SafeArray words = com::SafeArray::Vector(VT_DISPATCH, ULONG(texts.size()));
        for (std::size_t i = 0; i < texts.size(); ++i) {
            com::ComPtr<IqlWord> word;
            EXPECT_EQ(com::CoCreate(CLSID_qlWord, word), S_OK);
            word->put_Word(Bstr(texts[i]).get());
            words.Put(LONG(i), com::Variant(static_cast<IDispatch*>(word.get())));
        }
        return com::Variant(std::move(words));
    }
    // The texts the lookup gives the words.
    std::vector<std::u16string> Spoken(const std::vector<std::u16string>& texts) {
        com::Variant result;
        // S_FALSE is the normal answer of a lookup that worked, whether or not it changed a word.
        EXPECT_EQ(manager->Pronunciations(Words(texts), &result), S_FALSE);
        std::vector<std::u16string> spoken;
        for (const auto& word : speech::testing::ItemsOf<IqlWord>(result))
            spoken.push_back(speech::testing::ReadText(word.get(), &IqlWord::get_Word));
        return spoken;
    }

    com::ComPtr<speech::qlPronunciationManager> manager;
};

TEST_F(qlPronunciationManagerTest, TheFirstFileThatChangesAWordGivesItsPronunciation) {
    // With only letters valid, the comma in "Hello, " does not stop it from matching the entry
    // "hello"; case does not matter either.
    SetValidLetters();
    ASSERT_EQ(Add(u"userprons.ini"), S_OK);
    ASSERT_EQ(Add(u"pron.ini"), S_OK);
    // A replaced word keeps the blank that separates it from the next: the engines speak the
    // words back to back. An entry that only changes the case leaves the word as it was.
    EXPECT_EQ(Spoken({u"Hello, ", u"read ", u"NASA ", u"book"}),
              (std::vector<std::u16string>{u"heh low ", u"red ", u"NASA ", u"book"}));

    ASSERT_EQ(manager->RemovePronunciationFile(Bstr(Path(u"userprons.ini")).get()), S_OK);
    EXPECT_EQ(Spoken({u"hello"}), std::vector<std::u16string>{u"howdy"});
    // Adding a file again puts it at the end. Its "heh low" now comes second, so "howdy" still
    // wins.
    ASSERT_EQ(Add(u"userprons.ini"), S_OK);  // now after pron.ini
    EXPECT_EQ(Spoken({u"hello"}), std::vector<std::u16string>{u"howdy"});
}

// What one request reads once for the next (the lookup's index, the word class) is read again
// when an entry or the registry changed in between.
TEST_F(qlPronunciationManagerTest, AnEditOrARegistryChangeBetweenTwoRequestsIsHonoured) {
    ASSERT_EQ(Add(u"userprons.ini"), S_OK);
    // This first request fills what is kept between requests; without it the edit below would have
    // nothing stale to expose.
    EXPECT_EQ(Spoken({u"hello"}), std::vector<std::u16string>{u"heh low"});
    com::ComPtr<IqlPronunciations> list;
    ASSERT_EQ(manager->PronunciationsForFile(Bstr(Path(u"userprons.ini")).get(), list.put()), S_OK);
    // The edit is made on the list the manager itself holds, not through the manager, which must
    // still notice it.
    ASSERT_EQ(list->AddPronunciation(Bstr(u"hello").get(), Bstr(u"hi there").get()), S_OK);
    EXPECT_EQ(Spoken({u"hello"}), std::vector<std::u16string>{u"hi there"});

    const com::Variant request = Words({u"hello"});  // made while the class is there
    const auto server = u"CLSID\\" + guid::FormatWide(CLSID_qlWord) + u"\\InprocServer32";
    ASSERT_EQ(win::registry::DeleteTree(win::registry::HKEY_CLASSES_ROOT, server), ERROR_SUCCESS);
    com::Variant result;
    // The request was built beforehand, so the failure comes from the lookup, which needs the word
    // class itself. A class remembered from the earlier request must not be used once its
    // registration is gone.
    EXPECT_EQ(manager->Pronunciations(request, &result), REGDB_E_CLASSNOTREG);
    ASSERT_EQ(com::RegisterServer(QL_SPEECH_CONTROL_MODULE), S_OK);
    EXPECT_EQ(Spoken({u"hello"}), std::vector<std::u16string>{u"hi there"});
}

// userprons.ini stays first throughout. If the letters reached it too, the last answer would be
// "heh low"; "howdy" shows that only pron.ini, added after the change, matches "(hello)".
TEST_F(qlPronunciationManagerTest, ValidCharactersReachOnlyTheListsAddedAfterwards) {
    ASSERT_EQ(Add(u"userprons.ini"), S_OK);  // no valid characters: "(" never survives
    EXPECT_EQ(Spoken({u"(hello)"}), std::vector<std::u16string>{u"(hello)"});
    SetValidLetters();
    ASSERT_EQ(Add(u"pron.ini"), S_OK);
    EXPECT_EQ(Spoken({u"(hello)"}), std::vector<std::u16string>{u"howdy"});
}

TEST_F(qlPronunciationManagerTest, ListsAreKeptByTheirExactPath) {
    com::ComPtr<IqlPronunciations> list, found;
    ASSERT_EQ(Add(u"userprons.ini", list.put()), S_OK);
    ASSERT_TRUE(list);
    EXPECT_EQ(Add(u"userprons.ini"), E_FAIL);
    // Paths are compared with their case, while the file system ignores it, so the same file can
    // be held as two lists.
    EXPECT_EQ(Add(u"UserProns.ini"), S_OK);  // another path, though the same file
    EXPECT_EQ(Add(u"missing.ini"), E_FAIL);
    EXPECT_EQ(manager->PronunciationsForFile(Bstr(Path(u"userprons.ini")).get(), found.put()),
              S_OK);
    EXPECT_TRUE(com::SameObject(list.get(), found.get()));
    EXPECT_EQ(manager->PronunciationsForFile(Bstr(Path(u"missing.ini")).get(), found.put()),
              E_FAIL);
    EXPECT_EQ(manager->PronunciationsForFile(Bstr(Path(u"userprons.ini")).get(), nullptr),
              E_POINTER);
    EXPECT_EQ(manager->RemovePronunciationFile(Bstr(Path(u"missing.ini")).get()), E_FAIL);
    com::Variant none;
    // A single string is not an array of words, and the whole request is refused.
    EXPECT_EQ(manager->Pronunciations(com::Variant(u"hello"), &none), E_FAIL);
}

// Both lists start in a general section, [UserPronunciations] and [Details], and neither counts as
// a site, so the id is empty until one list moves to [site7]. The section name keeps its brackets,
// both when set and when read.
TEST_F(qlPronunciationManagerTest, TheSiteIdComesFromTheListsSiteSections) {
    com::ComPtr<IqlPronunciations> user, shipped;
    ASSERT_EQ(Add(u"userprons.ini", user.put()), S_OK);
    ASSERT_EQ(Add(u"pron.ini", shipped.put()), S_OK);
    Bstr site;
    ASSERT_EQ(manager->get_SiteIdString(site.put()), S_OK);
    EXPECT_EQ(site.str(), u"");
    shipped->SetActiveSection(Bstr(u"[site7]").get());
    ASSERT_EQ(manager->get_SiteIdString(site.put()), S_OK);
    EXPECT_EQ(site.str(), u"[site7]");
}

}  // namespace
