/*
 * Exercises the voice and settings records through their COM interfaces: starting values, storing
 * and reading back, null out pointers and access by dispatch id. A voice is one object with two
 * faces, IqlVoice for reading and IqlVoicePrivate for writing, so a value put through one must
 * appear through the other. Settings are read and written through the single interface
 * IqlSpeechSettings. ReadText is handed an interface pointer and the text getter to call on it.
 */
#include <gtest/gtest.h>

#include "platform/com/invoke.h"
#include "speech/common/tests/ReadText.h"
#include "speech/qlSpeechControlBase/qlSpeechSettings.h"
#include "speech/qlSpeechControlBase/qlVoice.h"

namespace {

using namespace vl;
using com::Bstr;
using com::ComPtr;
using speech::testing::ReadText;

TEST(qlVoice, StartsEmptyAndHandsOutCopies) {
    auto voice = com::Make<speech::qlVoice>();
    auto reader = voice.As<IqlVoice>();
    LONG id = 99;
    // These start at values other than the expected ones, so a getter that returned S_OK without
    // writing would fail the checks below.
    VARIANT_BOOL events = 1, mp3 = 1;
    EXPECT_EQ(reader->get_Id(&id), S_OK);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(ReadText(reader.get(), &IqlVoice::get_Name), u"");
    EXPECT_EQ(ReadText(reader.get(), &IqlVoice::get_VoiceType), u"");
    EXPECT_EQ(reader->get_SupportsEvents(&events), S_OK);
    EXPECT_EQ(reader->get_SupportsSavingToMp3(&mp3), S_OK);
    EXPECT_EQ(events, VARIANT_FALSE);
    EXPECT_EQ(mp3, VARIANT_FALSE);

    // Every holder of the voice sees what the plug-in manager writes through the hidden side.
    auto writer = voice.As<IqlVoicePrivate>();
    Bstr name(u"Anna");
    ASSERT_EQ(writer->put_Name(name.get()), S_OK);
    // A negative id must come back as it was given, neither refused nor changed.
    ASSERT_EQ(writer->put_Id(-1), S_OK);
    ASSERT_EQ(writer->put_SupportsEvents(VARIANT_TRUE), S_OK);
    name = Bstr(u"changed by its owner");  // the voice kept its own copy
    EXPECT_EQ(ReadText(reader.get(), &IqlVoice::get_Name), u"Anna");
    EXPECT_EQ(reader->get_Id(&id), S_OK);
    EXPECT_EQ(id, -1);
    EXPECT_EQ(reader->get_SupportsEvents(&events), S_OK);
    EXPECT_EQ(events, VARIANT_TRUE);
    // A null BSTR is COM's other form of the empty string, so it is accepted and clears the name.
    ASSERT_EQ(writer->put_Name(nullptr), S_OK);
    EXPECT_EQ(ReadText(reader.get(), &IqlVoice::get_Name), u"");
}

TEST(qlSpeechSettings, DefaultsAndBooleansStoredAsGiven) {
    auto settings = com::Make<speech::qlSpeechSettings>().As<IqlSpeechSettings>();
    // Seeded against the defaults again: the flags expected to be True start at 0, the one
    // expected to be False at 1.
    VARIANT_BOOL bookmarks = 0, prons = 0, mp3 = 1;
    LONG window = 7;
    EXPECT_EQ(settings->get_BookmarksEnabled(&bookmarks), S_OK);
    EXPECT_EQ(settings->get_PronunciationsEnabled(&prons), S_OK);
    EXPECT_EQ(settings->get_SaveToMp3(&mp3), S_OK);
    EXPECT_EQ(settings->get_WindowHandle(&window), S_OK);
    // The raw -1 is VARIANT_TRUE: bookmarks and pronunciations are on by default, saving to mp3 is
    // off.
    EXPECT_EQ(bookmarks, -1);
    EXPECT_EQ(prons, -1);
    EXPECT_EQ(mp3, 0);
    EXPECT_EQ(window, 0);
    EXPECT_EQ(ReadText(settings.get(), &IqlSpeechSettings::get_Mp3File), u"");
    EXPECT_EQ(ReadText(settings.get(), &IqlSpeechSettings::get_SitesID), u"");

    // 1 is not True: it is kept as 1, and readers that test for -1 see no pronunciations.
    ASSERT_EQ(settings->put_PronunciationsEnabled(1), S_OK);
    EXPECT_EQ(settings->get_PronunciationsEnabled(&prons), S_OK);
    EXPECT_EQ(prons, 1);
    Bstr site(u"site-7");
    ASSERT_EQ(settings->put_SitesID(site.get()), S_OK);
    EXPECT_EQ(ReadText(settings.get(), &IqlSpeechSettings::get_SitesID), u"site-7");
}

TEST(Records, GettersRefuseANullOutPointer) {
    auto voice = com::Make<speech::qlVoice>().As<IqlVoice>();
    EXPECT_EQ(voice->get_Id(nullptr), E_POINTER);
    EXPECT_EQ(voice->get_Name(nullptr), E_POINTER);
    EXPECT_EQ(voice->get_VoiceType(nullptr), E_POINTER);
    EXPECT_EQ(voice->get_SupportsEvents(nullptr), E_POINTER);
    EXPECT_EQ(voice->get_SupportsSavingToMp3(nullptr), E_POINTER);
    auto settings = com::Make<speech::qlSpeechSettings>().As<IqlSpeechSettings>();
    EXPECT_EQ(settings->get_BookmarksEnabled(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_PronunciationsEnabled(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_SaveToMp3(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_Mp3File(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_WindowHandle(nullptr), E_POINTER);
    EXPECT_EQ(settings->get_SitesID(nullptr), E_POINTER);
}

TEST(Records, LateBindingReachesTheSameMembers) {
    auto settings = com::Make<speech::qlSpeechSettings>();
    ComPtr<IDispatch> dispatch = settings.As<IDispatch>();
    // Properties 4 and 5 are set and read by number alone, as late-bound callers may do, so
    // renumbering the members would break such callers.
    ASSERT_EQ(com::PutProperty(dispatch.get(), 4, com::Variant(u"C:\\out.mp3")), S_OK);
    ASSERT_EQ(com::PutProperty(dispatch.get(), 5, com::Variant(LONG(42))), S_OK);
    com::Variant file, window;
    ASSERT_EQ(com::GetProperty(dispatch.get(), 4, file), S_OK);
    ASSERT_EQ(com::GetProperty(dispatch.get(), 5, window), S_OK);
    EXPECT_EQ(file.ToString(), u"C:\\out.mp3");
    EXPECT_EQ(window.ToLong(), 42);
    DISPID id = 0;
    // The lookup by name must give 6; id starts at 0 so that an unwritten result cannot pass.
    ASSERT_EQ(com::GetDispId(dispatch.get(), u"SitesID", id), S_OK);
    EXPECT_EQ(id, 6);

    auto voice = com::Make<speech::qlVoice>();
    auto hidden = voice.As<IqlVoicePrivate>();
    // Id 2 is the name on both interfaces: "Bob", put through the hidden one, is read with the
    // same id through the public one.
    ASSERT_EQ(com::PutProperty(hidden.get(), 2, com::Variant(u"Bob")), S_OK);
    com::Variant name;
    ASSERT_EQ(com::GetProperty(voice.As<IqlVoice>().get(), 2, name), S_OK);
    EXPECT_EQ(name.ToString(), u"Bob");
}

}  // namespace
