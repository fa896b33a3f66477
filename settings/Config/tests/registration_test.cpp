// The Config module registered into the test's machine root and created by ProgID, as the main
// program, the text reader window and the translator create its classes.
#include <filesystem>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/win/registry.h"
#include "settings/Config/objects/objects.h"
#include "settings/Config/tests/data_folder.h"

namespace vl::config {
namespace {

namespace reg = win::registry;
using com::ComPtr;

// Reads a string below HKEY_CLASSES_ROOT. An empty name means the key's default value, and a
// missing entry gives no value, which the last test relies on.
std::optional<std::u16string> Read(std::u16string_view key, std::u16string_view name = u"") {
    return reg::ReadString(reg::HKEY_CLASSES_ROOT, key, name);
}

class Registration : public testing::DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(com::RegisterServer(CONFIG_MODULE), S_OK);
    }
    // As a member, the apartment outlives the local ComPtrs of a test body, so objects are
    // released before it closes.
    com::ScopedApartment sta;
};

TEST_F(Registration, EveryClassIsRegisteredAndCreatableByItsProgId) {
    // Resolves links and relative parts of the path, so that it can be compared with the
    // registered one.
    const auto library = std::filesystem::canonical(CONFIG_MODULE);
    for (const auto& c : ConfigClasses()) {
        const std::u16string progId = u"Config." + std::u16string(c.name);
        const std::u16string key = u"CLSID\\" + guid::FormatWide(*c.clsid);
        const std::string name = text::ToUtf8(progId);
        EXPECT_EQ(Read(key), progId) << name;
        // A missing entry becomes an empty path, so the comparison fails with the class name shown
        // and the loop goes on.
        EXPECT_EQ(
            std::filesystem::path(text::ToUtf8(Read(key + u"\\InprocServer32").value_or(u""))),
            library)
            << name;
        EXPECT_EQ(Read(key + u"\\InprocServer32", u"ThreadingModel"), u"Apartment") << name;
        EXPECT_EQ(Read(key + u"\\ProgID"), progId) << name;
        EXPECT_EQ(Read(key + u"\\TypeLib"), guid::FormatWide(LIBID_Config)) << name;
        // The way back from name to class identifier, which creation by ProgID below depends on.
        EXPECT_EQ(Read(progId + u"\\CLSID"), guid::FormatWide(*c.clsid)) << name;

        ComPtr<IDispatch> object;
        EXPECT_EQ(com::CoCreate(progId, object), S_OK) << name;
    }
    EXPECT_EQ(Read(u"TypeLib\\" + guid::FormatWide(LIBID_Config) + u"\\1.0"), u"Config");
}

TEST_F(Registration, TheLoadedModuleServesTheSettings) {
    PutGolden(u"settings.ini", "settings.ini");
    ComPtr<_clsMiscSet> misc;
    ASSERT_EQ(com::CoCreate(u"Config.clsMiscSet", misc), S_OK);
    ASSERT_EQ(misc->put_DataFolder(com::Bstr(folder).get()), S_OK);
    com::Variant result;
    ASSERT_EQ(misc->GetMisc(&result), S_OK);
    LONG speed = 0;
    ASSERT_EQ(misc->get_Speed(&speed), S_OK);
    // 59 is the speed in the golden settings file. It arrives only if the registered module was
    // found, loaded and given the folder.
    EXPECT_EQ(speed, 59);
}

TEST_F(Registration, UnregisteringRemovesTheClasses) {
    // SetUp has registered the module; the second argument, true, takes it out again.
    ASSERT_EQ(com::RegisterServer(CONFIG_MODULE, true), S_OK);
    for (const auto& c : ConfigClasses()) {
        EXPECT_FALSE(Read(u"CLSID\\" + guid::FormatWide(*c.clsid)));
        EXPECT_FALSE(Read(u"Config." + std::u16string(c.name) + u"\\CLSID"));
    }
    ComPtr<IDispatch> object;
    // The ProgID no longer resolves to a class, so creation already fails at the name.
    EXPECT_EQ(com::CoCreate(u"Config.clsMiscSet", object), CO_E_CLASSSTRING);
}

}  // namespace
}  // namespace vl::config
