/*
 * Drives the configuration manager through two interfaces of one object: files are loaded through
 * IqlConfigManager and their effect is read back through IqlConfigManagerPrivate. Each test writes
 * small files below the test machine's root, hands over their paths and checks the lookups that
 * follow. The loaders differ on a missing file: the voice map accepts it, while the safe voices,
 * substitutions and configuration report E_FAIL. The last test does without the fixture, because
 * it needs a machine where nothing is registered.
 */
#include "speech/qlSpeechControl/qlConfigManager.h"

#include <gtest/gtest.h>

#include "platform/com/creation.h"
#include "platform/com/safearray.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "speech/common/tests/ComponentTest.h"
#include "speech/common/tests/ReadText.h"

namespace {

using namespace vl;
using com::Bstr;
using com::ComPtr;

class qlConfigManagerTest : public speech::testing::ComponentTest {
protected:
    void SetUp() override {
        // The base class has to run first: the manager is created by its CLSID, which needs the
        // registered modules.
        ComponentTest::SetUp();
        ASSERT_EQ(com::CoCreate(CLSID_qlConfigManager, manager), S_OK);
        data = manager.As<IqlConfigManagerPrivate>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(data);
    }
    // Writes a data file and answers its path as a BSTR.
    Bstr File(std::u16string_view name, const std::string& content) {
        // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
        // value.
        const auto path = win::JoinPath(win::FromHostPath(win::Machine::Root()), name);
        EXPECT_EQ(win::files::WriteAll(path, content), ERROR_SUCCESS);
        return Bstr(path);
    }
    // A path that no test in this fixture writes to.
    Bstr Missing() {
        return Bstr(win::JoinPath(win::FromHostPath(win::Machine::Root()), u"no.ini"));
    }

    // On an expected failure the answer is the text of a BSTR that was never filled; callers then
    // care only about the code checked here.
    std::u16string VoiceFromId(LONG id, HRESULT expected = S_OK) {
        Bstr name;
        EXPECT_EQ(data->VoiceFromId(id, name.put()), expected) << id;
        return name.str();
    }
    std::u16string Mapped(std::u16string_view voice) {
        Bstr name;
        EXPECT_EQ(data->MappedVoiceFromVoice(Bstr(voice).get(), name.put()), S_OK);
        return name.str();
    }
    std::u16string Unmapped(std::u16string_view display) {
        Bstr name;
        EXPECT_EQ(data->VoiceFromMappedVoice(Bstr(display).get(), name.put()), S_OK);
        return name.str();
    }
    // An unknown voice is no error: the call still answers S_OK and leaves the pointer empty. The
    // tests therefore check the returned pointer, not a code.
    ComPtr<IqlVoiceManagerConfig> Config(std::u16string_view voice) {
        ComPtr<IqlVoiceManagerConfig> config;
        EXPECT_EQ(data->VoiceConfig(Bstr(voice).get(), config.put()), S_OK);
        return config;
    }

    ComPtr<IqlConfigManager> manager;
    ComPtr<IqlConfigManagerPrivate> data;
};

// The fields are name, id, bookmarks, pitch, volume and speed, and trailing ones may be absent.
// "Mike, 12, 0" stops after the bookmarks, and "Anna" has only a name and gets id 0.
TEST_F(qlConfigManagerTest, SafeVoicesGiveEachVoiceItsRecordAndId) {
    EXPECT_EQ(manager->put_SafeVoicesFile(Missing().get()), E_FAIL);
    const auto file = File(u"safevoices.ini",
                           "Microsoft Sam, 12, 1, 0, 100, 5\r\n"
                           "\r\n"
                           "Mary , 13, -1, 1, 2, 3\r\n"
                           "Mike, 12, 0\r\n"
                           "Anna");
    ASSERT_EQ(manager->put_SafeVoicesFile(file.get()), S_OK);

    auto sam = Config(u"Microsoft Sam");
    ASSERT_TRUE(sam);
    // Each start value differs from the one expected, so a getter that writes nothing is noticed;
    // pitch starts at -1 because Sam's is 0.
    LONG id = 0, pitch = -1, volume = 0, speed = 0;
    VARIANT_BOOL bookmarks = 0;
    sam->get_Id(&id);
    sam->get_WithBookmarks(&bookmarks);
    sam->get_Pitch(&pitch);
    sam->get_Volume(&volume);
    sam->get_Speed(&speed);
    EXPECT_EQ(id, 12);
    EXPECT_EQ(bookmarks, VARIANT_TRUE);
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(volume, 100);
    EXPECT_EQ(speed, 5);
    EXPECT_TRUE(com::SameObject(sam.get(), Config(u"Microsoft Sam").get()));  // one record

    ASSERT_TRUE(Config(u"Mary "));
    EXPECT_FALSE(Config(u"Mary"));  // the blank before the comma is part of the name
    EXPECT_FALSE(Config(u"microsoft sam"));
    auto mary = Config(u"Mary ");
    // The variable still holds VARIANT_TRUE from Sam, so the getter must really write. Mary's
    // field is -1, which does not count as true in the file, whereas Sam's 1 does.
    mary->get_WithBookmarks(&bookmarks);
    EXPECT_EQ(bookmarks, VARIANT_FALSE);
    ASSERT_TRUE(Config(u"Anna"));

    EXPECT_EQ(VoiceFromId(12), u"Mike");  // the later line with the id wins
    EXPECT_EQ(VoiceFromId(0), u"Anna");   // the blank line claimed no id
    VoiceFromId(99, E_FAIL);
    EXPECT_FALSE(Config(u""));

    // A second file adds to the first.
    ASSERT_EQ(manager->put_SafeVoicesFile(File(u"more.ini", "Zoe, 14, 1").get()), S_OK);
    EXPECT_TRUE(Config(u"Microsoft Sam"));
    EXPECT_EQ(VoiceFromId(14), u"Zoe");
}

// A line is split at its first "=", and later ones are dropped from the display name: "A=B=C" maps
// A to "BC", and "BC" leads back to A. A name without an entry comes back unchanged in either
// direction.
TEST_F(qlConfigManagerTest, TheVoiceMapWorksBothWaysAndMayBeMissing) {
    EXPECT_EQ(manager->put_VoiceMap(Missing().get()), S_OK);
    EXPECT_EQ(Mapped(u"A"), u"A");
    ASSERT_EQ(manager->put_VoiceMap(File(u"voicemap.ini", "A=B=C\r\nvoice A=display A").get()),
              S_OK);
    EXPECT_EQ(Mapped(u"A"), u"BC");
    EXPECT_EQ(Unmapped(u"BC"), u"A");
    EXPECT_EQ(Mapped(u"voice A"), u"display A");
    EXPECT_EQ(Unmapped(u"display A"), u"voice A");
    EXPECT_EQ(Mapped(u"unknown"), u"unknown");
    EXPECT_EQ(Unmapped(u"unknown"), u"unknown");
}

// The result is one flat array, each text followed by its replacement. Blanks around a replacement
// are kept, so "&= and " gives " and ". The line that starts with "#" adds no pair although it
// contains "=".
TEST_F(qlConfigManagerTest, SubstitutionsAreListedInPairs) {
    com::Variant none, list;  // out parameters start empty
    ASSERT_EQ(data->get_SubFile(&none), S_OK);
    EXPECT_EQ(none.type(), VT_EMPTY);
    ASSERT_EQ(manager->put_SubFile(
                  File(u"sub.ini", "&= and \r\n%=percent\r\n+= plus \r\n# the end=x").get()),
              S_OK);
    ASSERT_EQ(data->get_SubFile(&list), S_OK);
    ASSERT_EQ(list.type(), VT_ARRAY | VT_BSTR);
    const std::vector<std::u16string> pairs{u"&", u" and ", u"%", u"percent", u"+", u" plus "};
    EXPECT_EQ(com::SafeArray::CopyOf(list.parray).ToStrings(), pairs);
    // A load that fails must leave the earlier pairs in place, which the second read confirms.
    EXPECT_EQ(manager->put_SubFile(Missing().get()), E_FAIL);
    com::Variant kept;
    ASSERT_EQ(data->get_SubFile(&kept), S_OK);
    EXPECT_EQ(com::SafeArray::CopyOf(kept.parray).ToStrings(), pairs);
}

TEST_F(qlConfigManagerTest, ConfigurationGoesToItsOneSettingsObject) {
    // config.ini says nothing about a locale, so the "fr" read at the end can only come from this
    // file beside it.
    File(u"lang.ini", "[locale]\r\nlocale=fr\r\n");
    ASSERT_EQ(manager->put_ConfigurationFile(File(u"config.ini", "voicetimeout=3\r\n").get()),
              S_OK);
    EXPECT_EQ(manager->put_ConfigurationFile(Missing().get()), E_FAIL);
    ComPtr<IqlConfigurationSettings> first, second;
    ASSERT_EQ(data->get_ConfigurationSettings(first.put()), S_OK);
    ASSERT_EQ(data->get_ConfigurationSettings(second.put()), S_OK);
    EXPECT_TRUE(com::SameObject(first.get(), second.get()));
    LONG ms = 0;
    first->get_VoiceTimeout(&ms);
    // The file gives seconds and the property milliseconds: 3 becomes 3000. The value also
    // outlives the failed load of the missing file above.
    EXPECT_EQ(ms, 3000);
    EXPECT_EQ(speech::testing::ReadText(first.get(), &IqlConfigurationSettings::get_Locale), u"fr");
}

// No file has been loaded here, so the null check must come before the lookup: VoiceFromId would
// otherwise answer E_FAIL for the unknown id 1.
TEST_F(qlConfigManagerTest, NullOutPointersAreRefused) {
    Bstr name(u"x");
    EXPECT_EQ(data->VoiceConfig(name.get(), nullptr), E_POINTER);
    EXPECT_EQ(data->MappedVoiceFromVoice(name.get(), nullptr), E_POINTER);
    EXPECT_EQ(data->VoiceFromMappedVoice(name.get(), nullptr), E_POINTER);
    EXPECT_EQ(data->VoiceFromId(1, nullptr), E_POINTER);
    EXPECT_EQ(data->get_ConfigurationSettings(nullptr), E_POINTER);
    EXPECT_EQ(data->get_SubFile(nullptr), E_POINTER);
}

TEST(qlConfigManager, CannotBeMadeWithoutTheConfigurationSettingsClass) {
    // Declared before the pointer, so it is destroyed after it and the apartment outlasts whatever
    // the pointer holds.
    com::ScopedApartment apartment;  // nothing registered in this machine
    ComPtr<speech::qlConfigManager> manager;
    // The object is made directly from its class, so the missing registration is not that of the
    // manager itself but of the settings class it needs. The failure is reported as E_FAIL, not as
    // REGDB_E_CLASSNOTREG.
    EXPECT_EQ(com::CreateObject(manager), E_FAIL);
}

}  // namespace
