// Every double, made by its ProgID in a fresh machine root: its members answer from the script
// and the record lists every call with its arguments in order.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/doubles/Doubles.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/com/variant.h"

namespace vl::doubles {
namespace {

class Doubles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(com::RegisterServer(APPDOUBLES_MODULE), S_OK); }

    static com::ComPtr<IDispatch> Create(std::u16string_view progId) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(std::u16string(progId).c_str(), &clsid), S_OK);
        com::ComPtr<IDispatch> object;
        EXPECT_EQ(com::CoCreate(clsid, object), S_OK);
        return object;
    }
    static void Script(std::u16string_view progId, const std::string& lines) {
        std::filesystem::create_directories(DoublesFolder());
        std::ofstream(ScriptFile(progId)) << lines;
    }
    static std::vector<std::string> Recorded(std::u16string_view progId) {
        std::vector<std::string> calls;
        std::ifstream file(CallsFile(progId));
        for (std::string line; std::getline(file, line);)
            calls.push_back(line);
        return calls;
    }
    static com::Variant Call(IDispatch* object, std::u16string_view name,
                             std::vector<com::Variant> args = {}) {
        DISPID id = 0;
        EXPECT_EQ(com::GetDispId(object, name, id), S_OK) << text::ToUtf8(name);
        com::Variant result;
        EXPECT_EQ(com::CallMethod(object, id, std::move(args), &result), S_OK);
        return result;
    }

    com::ScopedApartment apartment_;
};

TEST_F(Doubles, EveryMemberIsRecordedInOrderAndAnswersFromTheScript) {
    struct Case {
        const DoubleDefinition& definition;
        std::string script;
    } cases[] = {
        {kWizardClass, "WizardRan=False\nWizardRan=True\nShowWizard=True\nGetPDFVersion=9\n"},
        {kInjectPlugins, "InjectFireFoxPlugin=True\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.definition.progId));
        Script(c.definition.progId, c.script);
        auto object = Create(c.definition.progId);
        ASSERT_TRUE(object);
        std::vector<std::string> expected;
        for (const Member& member : c.definition.members) {
            Call(object.get(), member.name, {com::Variant(u"a"), com::Variant(LONG{2})});
            expected.push_back(text::ToUtf8(member.name) + "(a,2)");
        }
        EXPECT_EQ(Recorded(c.definition.progId), expected);
    }
}

TEST_F(Doubles, AMembersAnswersComeInTurnAndTheLastRepeats) {
    Script(kWizardClass.progId, "WizardRan=False\nGetPDFVersion=9\nWizardRan=True\n");
    auto wizard = Create(kWizardClass.progId);
    ASSERT_TRUE(wizard);
    EXPECT_FALSE(Call(wizard.get(), u"WizardRan").ToBool(true));
    EXPECT_TRUE(Call(wizard.get(), u"WizardRan").ToBool());
    EXPECT_TRUE(Call(wizard.get(), u"wizardran").ToBool());
    EXPECT_EQ(Call(wizard.get(), u"GetPDFVersion").ToLong(), 9);
    EXPECT_EQ(Call(wizard.get(), u"GetPDFPath").ToString(), u"") << "no line: empty";

    DISPID id = 0;
    EXPECT_EQ(com::GetDispId(wizard.get(), u"Missing", id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(com::CallMethod(wizard.get(), 0x12345), DISP_E_MEMBERNOTFOUND);
}

TEST_F(Doubles, RegisteringTheRealComponentReplacesItsDouble) {
    ASSERT_EQ(com::RegisterServer(FIRSTRUN_MODULE), S_OK);
    auto wizard = Create(kWizardClass.progId);
    ASSERT_TRUE(wizard);
    Call(wizard.get(), u"GetPDFPath");
    EXPECT_TRUE(Recorded(kWizardClass.progId).empty()) << "the real class answered";
}

}  // namespace
}  // namespace vl::doubles
