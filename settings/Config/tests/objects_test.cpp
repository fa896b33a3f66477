/*
 * Drives the Config classes through their COM interfaces, as a client would, without registering
 * the module. The first test compares the identities each class answers with a fixed table. The
 * others create objects through the exported create functions, use them early bound or by member
 * name, and check how values, run-time errors and recordsets cross the interface. Results of one
 * object are handed to the next, as when the identifier found by clsSites selects the rules of
 * clsGran.
 */
#include "settings/Config/objects/objects.h"

#include <algorithm>
#include <vector>

#include "platform/ado/recordset_object.h"
#include "platform/base/text.h"
#include "platform/com/com_ptr.h"
#include "platform/com/error_info.h"
#include "platform/com/invoke.h"
#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

using com::Bstr;
using com::ComPtr;
using com::Variant;

// Every class answers IUnknown, IDispatch, its interface and that interface's earlier
// identities, all through the one object, and nothing else.
TEST(ConfigObjects, EachClassAnswersExactlyItsIdentities) {
    // The rows stand in the same order as ConfigClasses, because the loop below pairs the two by
    // index. A new class needs a row at the matching place.
    struct Case {
        const CLSID* clsid;
        std::vector<IID> answers;
    } cases[] = {
        {&CLSID_clsINI, {IID__clsINI}},
        {&CLSID_clsMiscSet,
         {IID__clsMiscSet, IID__clsMiscSet_Earlier1, IID__clsMiscSet_Earlier2,
          IID__clsMiscSet_Earlier3}},
        {&CLSID_clsTRSet, {IID__clsTRSet, IID__clsTRSet_Earlier1}},
        {&CLSID_clsSites, {IID__clsSites, IID__clsSites_Earlier1}},
        {&CLSID_clsGran, {IID__clsGran}},
        {&CLSID_clsSRSites, {IID__clsSRSites}},
        {&CLSID_clsVersion, {IID__clsVersion}},
        {&CLSID_clsProns, {IID__clsProns}},
        {&CLSID_clsVoice, {IID__clsVoice}},
    };
    // Collects the interfaces of all classes, so that each class is also asked for those of the
    // others. The three listed here belong to none of them.
    std::vector<IID> everyInterface{IID_ISupportErrorInfo, IID_IRecordset, IID_IRecordsetTable};
    for (const auto& c : cases)
        everyInterface.insert(everyInterface.end(), c.answers.begin(), c.answers.end());

    // The sizes have to agree before the loop indexes ConfigClasses by the position in this table.
    ASSERT_EQ(ConfigClasses().size(), std::size(cases));
    for (const auto& c : cases) {
        // c is a reference into the array, so the difference of the addresses is its index.
        const auto* entry = &ConfigClasses()[std::size_t(&c - cases)];
        ASSERT_EQ(*entry->clsid, *c.clsid);
        const std::string name = text::ToUtf8(entry->name);
        ComPtr<IUnknown> object;
        ASSERT_EQ(entry->create(IID_IUnknown, object.put_void()), S_OK) << name;
        ComPtr<IDispatch> dispatch;
        ASSERT_EQ(object->QueryInterface(IID_IDispatch, dispatch.put_void()), S_OK) << name;
        for (const IID& iid : c.answers) {
            // A raw pointer, because the address itself is compared. QueryInterface adds a
            // reference, which is released by hand below.
            void* answer = nullptr;
            ASSERT_EQ(object->QueryInterface(iid, &answer), S_OK) << name;
            EXPECT_EQ(answer, static_cast<void*>(dispatch.get())) << name;  // same members
            static_cast<IUnknown*>(answer)->Release();
        }
        for (const IID& iid : everyInterface) {
            // Identities the class should answer were checked above; the remaining ones must be
            // refused.
            if (std::find(c.answers.begin(), c.answers.end(), iid) != c.answers.end()) continue;
            ComPtr<IUnknown> answer;
            EXPECT_EQ(object->QueryInterface(iid, answer.put_void()), E_NOINTERFACE) << name;
        }
    }
}

class ConfigObject : public testing::DataFolderTest {
protected:
    // Asks the create function for the interface that belongs to I, so the pointer type and the
    // requested identity cannot differ.
    template <class I>
    ComPtr<I> Create(HRESULT (*create)(REFIID, void**)) {
        ComPtr<I> object;
        EXPECT_EQ(create(com::IidOf<I>(), object.put_void()), S_OK);
        return object;
    }
    // Looks a member up by name, as a late-bound client does. If that fails, the test is marked as
    // failed and DISPID_UNKNOWN is returned.
    DISPID Id(IDispatch* object, std::u16string_view name) {
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ(com::GetDispId(object, name, id), S_OK) << text::ToUtf8(name);
        return id;
    }
};

TEST_F(ConfigObject, UserOptionsThroughTheEarlierIdentityAndByName) {
    PutGolden(u"settings.ini", "settings.ini");
    auto misc = Create<_clsMiscSet>(CreateClsMiscSet);
    // The text reader window and the translator bind through the third earlier identity.
    ComPtr<_clsMiscSet> earlier;
    // Both pointers lead to the same object, so the folder set and the settings read through the
    // earlier identity are visible through misc below.
    ASSERT_EQ(misc->QueryInterface(IID__clsMiscSet_Earlier3, earlier.put_void()), S_OK);
    ASSERT_EQ(earlier->put_DataFolder(Bstr(folder).get()), S_OK);
    Variant empty;
    ASSERT_EQ(earlier->GetMisc(&empty), S_OK);
    // GetMisc has no result of its own; the Variant comes back empty.
    EXPECT_EQ(empty.type(), VT_EMPTY);
    Bstr voice;
    ASSERT_EQ(misc->get_VoiceID(voice.put()), S_OK);
    EXPECT_EQ(voice, u"Alex Voice");
    VARIANT_BOOL autoRead = 0;
    ASSERT_EQ(misc->get_Auto(&autoRead), S_OK);
    EXPECT_EQ(autoRead, VARIANT_TRUE);

    Variant hotKey, showBar;
    ASSERT_EQ(com::GetProperty(misc.get(), Id(misc.get(), u"HotKeyCode"), hotKey), S_OK);
    EXPECT_EQ(hotKey.type(), VT_I2);  // a 16-bit number, not a Boolean
    EXPECT_EQ(hotKey.ToLong(), 120);
    ASSERT_EQ(com::GetProperty(misc.get(), Id(misc.get(), u"ShowBar"), showBar), S_OK);
    EXPECT_EQ(showBar.ToString(), u"False");
    // The value is set by name but saved through the interface, so both ways have to reach the
    // same field.
    ASSERT_EQ(com::PutProperty(misc.get(), Id(misc.get(), u"Speed"), Variant(LONG(70))), S_OK);
    ASSERT_EQ(misc->WriteToSettings(), S_OK);
    // The line breaks on both sides make this match a whole line; Speed=700 would not do.
    EXPECT_NE(Get(u"settings.ini")->find("\r\nSpeed=70\r\n"), std::string::npos);
}

TEST_F(ConfigObject, RunTimeErrorsReachTheCallerAsHResultsWithErrorObjects) {
    auto misc = Create<_clsMiscSet>(CreateClsMiscSet);
    ASSERT_EQ(misc->put_DataFolder(Bstr(folder + u"\\missing").get()), S_OK);
    // A run-time error number sits in the low word of the HRESULT: 0x4C is 76.
    EXPECT_EQ(misc->WriteToSettings(), HRESULT(0x800A004Cu));  // 76: path not found
    com::ErrorDetails details;
    // Taken right after the failing call, since a later call on this thread may replace the error
    // object.
    ASSERT_TRUE(com::TakeErrorInfo(details));
    EXPECT_EQ(details.source, u"Config.clsMiscSet");
    EXPECT_EQ(details.description, u"Path not found");

    EXPECT_EQ(misc->put_ShowBar(Bstr(u"maybe").get()), HRESULT(0x800A000Du));  // 13
    // A null result pointer is answered with the COM code itself, not with a run-time error
    // number.
    EXPECT_EQ(misc->get_VoiceID(nullptr), E_POINTER);

    auto tr = Create<_clsTRSet>(CreateClsTRSet);
    // The font name comes before the size, so it is already stored when "big" fails to convert.
    Put(u"TRSet.ini", "[CustomTRSet]\r\nFName=x\r\nFSize=big\r\n");
    ASSERT_EQ(tr->put_DataFolder(Bstr(folder).get()), S_OK);
    Variant result;
    EXPECT_EQ(tr->GetTRSet(&result), HRESULT(0x800A000Du));
    Bstr font;
    ASSERT_EQ(tr->get_TRFName(font.put()), S_OK);
    EXPECT_EQ(font, u"x");
}

TEST_F(ConfigObject, TheValueReaderAnswersTextOrTheInteger0) {
    Put(u"a.ini", "[S]\r\nk= v \r\n");
    auto ini = Create<_clsINI>(CreateClsINI);
    Bstr path(File(u"a.ini")), section(u"S"), key(u"k");
    // These properties take a pointer to a BSTR, so each string needs a variable. The Bstr objects
    // keep ownership and have to outlive the calls.
    BSTR pathRef = path.get(), sectionRef = section.get(), keyRef = key.get();
    ASSERT_EQ(ini->put_ININame(&pathRef), S_OK);
    ASSERT_EQ(ini->put_Section(&sectionRef), S_OK);
    ASSERT_EQ(ini->put_Key(&keyRef), S_OK);
    Variant value;
    ASSERT_EQ(ini->ReadINISettings(&value), S_OK);
    EXPECT_EQ(value.type(), VT_BSTR);
    // The blanks around the value in the file are trimmed.
    EXPECT_EQ(value.ToString(), u"v");
    EXPECT_EQ(ini->put_Key(nullptr), E_POINTER);
}

TEST_F(ConfigObject, SitesAndRulesThroughTheirInterfaces) {
    Put(u"Sites.ini", "plain.test,4,1,0,1,0,0,000042\r\n");
    // I1 names a path and V1 the voice for it, under a section named after the site's identifier.
    Put(u"gran.ini", "[000042-Include]\r\nI1=/news\r\nV1=9\r\n");
    Put(u"SRsites.ini", "[ScreenReadSites]\r\na=000042\r\n");
    auto sites = Create<_clsSites>(CreateClsSites);
    sites->put_DataFolder(Bstr(folder).get());
    sites->put_SetPass(Bstr(u"").get());
    sites->put_SetURL(Bstr(u"http://plain.test/news/1").get());
    VARIANT_BOOL listed = 0;
    ASSERT_EQ(sites->get_VerifyURL(&listed), S_OK);
    EXPECT_EQ(listed, VARIANT_TRUE);
    Bstr id, host, url(u"https://a.test:81/x");
    BSTR urlRef = url.get();
    sites->get_GetID(id.put());
    EXPECT_EQ(id, u"000042");
    ASSERT_EQ(sites->CleanMSIEUrl(&urlRef, host.put()), S_OK);
    EXPECT_EQ(host, u"a.test:81");

    auto gran = Create<_clsGran>(CreateClsGran);
    gran->put_DataFolder(Bstr(folder).get());
    // The identifier found by the lookup selects the section 000042-Include.
    gran->put_SetID(id.get());
    gran->put_URLPath(Bstr(u"http://plain.test/news/1").get());
    VARIANT_BOOL covered = 0;
    LONG voice = 0;
    ASSERT_EQ(gran->GranRules(&covered), S_OK);
    gran->get_SetVoice(&voice);
    EXPECT_EQ(covered, VARIANT_TRUE);
    // The voice of the matching rule, 9, and not the 4 from the site's own line.
    EXPECT_EQ(voice, 9);

    auto sr = Create<_clsSRSites>(CreateClsSRSites);
    sr->put_DataFolder(Bstr(folder).get());
    sr->put_GetID(Bstr(u"42").get());
    ASSERT_EQ(sr->get_CheckSR(&listed), S_OK);
    EXPECT_EQ(listed, VARIANT_TRUE);

    auto version = Create<_clsVersion>(CreateClsVersion);
    Variant result;
    EXPECT_EQ(version->ReadINI(&result), S_OK);  // a missing file is shown, not raised
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ConfigObject, PronunciationTablesCrossTheInterface) {
    Put(u"userprons.ini", "[UserPronunciations]\r\nx=y=z\r\n");
    auto prons = Create<_clsProns>(CreateClsProns);
    prons->put_DataFolder(Bstr(folder).get());
    ComPtr<IDispatch> table;
    ASSERT_EQ(prons->get_UserProns(table.put()), S_OK);
    const auto rows = ado::TableOf(table.get());
    ASSERT_TRUE(rows);
    rows->MoveFirst();
    // The line is split at its last equals sign: x=y=z gives the original x=y and the replacement
    // z.
    EXPECT_EQ(rows->GetValue(u"Original"), u"x=y");
    rows->SetValue(u"Replacement", u"w");
    // Hands the changed table back to the object; WriteProns then saves the table it holds.
    ASSERT_EQ(prons->put_UserProns(table.get()), S_OK);
    ASSERT_EQ(prons->WriteProns(), S_OK);
    EXPECT_EQ(Get(u"userprons.ini"), "[UserPronunciations]\r\nx=y=w\r\n");

    // Only a recordset of this process can be the held table.
    ComPtr<IDispatch> notATable;
    ASSERT_EQ(CreateClsVoice(IID_IDispatch, notATable.put_void()), S_OK);
    // An object that is no recordset is refused at once with error 13.
    EXPECT_EQ(prons->put_UserProns(notATable.get()), HRESULT(0x800A000Du));
    ASSERT_EQ(prons->put_UserProns(nullptr), S_OK);
    // Null is accepted when it is set and fails only on writing, where a table is needed: 0x5B is
    // 91.
    EXPECT_EQ(prons->WriteProns(), HRESULT(0x800A005Bu));  // 91: no table held
}

}  // namespace
}  // namespace vl::config
