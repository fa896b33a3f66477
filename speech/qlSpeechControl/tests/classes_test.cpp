// The speech libraries as real components: both modules registered into the test's machine,
// every class created by ProgID and asked for every interface of both type libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include "interfaces/QLSPEECHCONTROLLib.h"

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/win/registry.h"
#include "speech/common/tests/ComponentTest.h"

namespace {

using namespace vl;
namespace reg = win::registry;

// Every identity either library defines, and the platform's that a class might wrongly answer.
const IID kEveryInterface[] = {
    IID_IDispatch, IID_ISupportErrorInfo, IID_IConnectionPointContainer, IID_IConnectionPoint,
    IID_IClassFactory,
    // QLSPEECHCONTROLBASELib
    IID_IqlVoice, IID_IqlVoicePrivate, IID_IqlSpeechSettings, IID_IqlConfigurationSettings,
    IID_IqlProgressDialog, IID_IqlSpeech, IID_IqlVoiceManagerForPlugins, IID_IqlVoiceManager,
    IID_IqlPluginConfig, IID_IqlVTBLSpeechEvents,
    // QLSPEECHCONTROLLib
    IID_IqlSpeechManager, IID__IqlSpeechManagerEvents, IID_IqlPluginManager,
    IID_IqlPluginManagerPrivate, IID_IqlEventSink, IID__IqlEventSinkEvents,
    IID__IqlPluginManagerEvents, IID_IqlConfigManager, IID_IqlConfigManagerPrivate,
    IID_IqlVoiceManagerConfig, IID_IqlVoiceManagerConfigPrivate, IID_IqlPronunciations,
    IID_IqlPronunciationsPrivate, IID_IqlPronunciationManager, IID_IqlPronunciationManagerPrivate,
    IID_IqlWord, IID_IqlPronunciation, IID_IqlPronunciationPrivate};

// The classes the two modules serve.
const speech::SpeechClassInfo* const kServedClasses[] = {
    &speech::kqlConfigurationSettings, &speech::kqlSpeechSettings, &speech::kqlVoice,
    &speech::kqlSpeechManager,         &speech::kqlPluginManager,  &speech::kqlEventSink,
    &speech::kqlConfigManager,         &speech::kqlVoiceConfig,    &speech::kqlPronunciationManager,
    &speech::kqlPronunciations,        &speech::kqlPronunciation,  &speech::kqlWord,
    &speech::kqlProgressDialog};

using SpeechClasses = speech::testing::ComponentTest;

// Walks the served classes and compares each object's answers with the interface list in its own
// class record. An identity missing from that list must be refused, so a class that gains an
// interface needs its record changed along with it.
TEST_F(SpeechClasses, EveryClassAnswersExactlyItsInterfaces) {
    for (const auto* info : kServedClasses) {
        SCOPED_TRACE(::testing::Message() << text::ToUtf8(info->description));
        com::ComPtr<IUnknown> object;
        // Creation by ProgID goes through the registry, so this covers the registration as well as
        // the class. A failure here ends the whole test, and the classes after it in the table go
        // unchecked.
        ASSERT_EQ(com::CoCreate(std::u16string(info->versionIndependentProgId), object), S_OK);
        com::ComPtr<IUnknown> probe;
        EXPECT_EQ(object->QueryInterface(IID_IUnknown, probe.put_void()), S_OK);
        for (const IID& iid : kEveryInterface) {
            // IDispatch, the class factory and the connection point identities get no special
            // treatment: they are expected only where the record lists them.
            const bool listed = std::find(info->interfaces.begin(), info->interfaces.end(), iid) !=
                                info->interfaces.end();
            const HRESULT hr = object->QueryInterface(iid, probe.put_void());
            EXPECT_EQ(hr, listed ? S_OK : E_NOINTERFACE) << guid::Format(iid);
            // The probe is reused from query to query. A refused query must therefore leave it
            // empty, not still holding the pointer of the last interface that was found.
            EXPECT_EQ(bool(probe), listed) << guid::Format(iid);
        }
        // Errors are reported for the main interface only.
        auto errors = object.As<ISupportErrorInfo>();
        ASSERT_TRUE(errors);
        // The first entry of the list counts as the main interface, so the order of a class record
        // matters here.
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(info->interfaces[0]), S_OK);
        // S_FALSE is a success code, so the check compares the exact value; a SUCCEEDED test could
        // not tell the two answers apart.
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    }
}

// Reads the registry entries directly and then resolves both ProgIDs, without creating an object.
TEST_F(SpeechClasses, RegistrationNamesBothProgIdsAndTheThreadingModel) {
    for (const auto* info : kServedClasses) {
        SCOPED_TRACE(::testing::Message() << text::ToUtf8(info->description));
        const std::u16string key = u"CLSID\\" + guid::FormatWide(info->clsid);
        EXPECT_EQ(reg::ReadString(reg::HKEY_CLASSES_ROOT, key, u""), info->description);
        // "Both" lets COM create the object directly in the caller's apartment, whether
        // single-threaded or multithreaded.
        EXPECT_EQ(
            reg::ReadString(reg::HKEY_CLASSES_ROOT, key + u"\\InprocServer32", u"ThreadingModel"),
            u"Both");
        // Both start as zeros, so a lookup that fails without writing cannot pass the comparisons
        // below.
        CLSID byVersion{}, byName{};
        EXPECT_EQ(CLSIDFromProgID(std::u16string(info->progId).c_str(), &byVersion), S_OK);
        EXPECT_EQ(CLSIDFromProgID(std::u16string(info->versionIndependentProgId).c_str(), &byName),
                  S_OK);
        EXPECT_EQ(byVersion, info->clsid);
        EXPECT_EQ(byName, info->clsid);
    }
}

}  // namespace
