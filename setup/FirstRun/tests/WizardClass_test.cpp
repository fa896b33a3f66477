// The install-time queries on the machine and registry models: the wizard's marker, earlier
// versions under Program Files, the viewer's version and the plug-in beside it, registered and
// called by DISPID as the main program calls them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "interfaces/FirstRun.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/com_ptr.h"
#include "platform/com/creation.h"
#include "platform/com/invoke.h"
#include "platform/com/module.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "setup/FirstRun/CheckForPagePlay.h"
#include "setup/FirstRun/WizardClass.h"
#include "setup/common/GetSpecialFolders.h"
#include "setup/common/tests/pe_test_files.h"

namespace {

namespace files = vl::win::files;
namespace reg = vl::win::registry;
namespace fixtures = vl::setup::testing;

// Builds the folders above the last backslash first, so a test may name a file in a tree that does
// not exist yet. A failed ASSERT leaves only this helper: the calling test runs on and meets the
// absent file in its own checks.
void WriteFile(const std::u16string& path, const std::string& bytes) {
    ASSERT_EQ(files::CreateFolders(path.substr(0, path.find_last_of(u'\\'))), ERROR_SUCCESS);
    ASSERT_EQ(files::WriteAll(path, bytes), ERROR_SUCCESS);
}

// Every test gets a new wizard object straight from the factory function, without registration.
// Only RegisteredAndCalledByDispid also makes one through COM.
class WizardClass : public ::testing::Test {
protected:
    WizardClass() {
        // The program folder holds no "check.pdf": the viewer comes from the registry.
        const auto program = vl::win::Machine::InstalledProgramFolder().string();
        // The variable belongs to the whole process, so the destructor takes it away again before
        // another test can see it.
        setenv("VOCALINE_PROGRAM_FOLDER", program.c_str(), 1);
        // EXPECT and not ASSERT: a fatal check returns from its function with a value, which a
        // constructor does not allow.
        EXPECT_EQ(vl::firstrun::CreateWizardClass(IID__WizardClass, wizard_.put_void()), S_OK);
    }
    ~WizardClass() override { unsetenv("VOCALINE_PROGRAM_FOLDER"); }

    // Callers append "Viewer\..." or "Quillon Systems\..." without a separator, so they rely on
    // the folder's text ending in a backslash.
    std::u16string ProgramFiles() const {
        return vl::setup::GetSpecialFolderA(vl::setup::CSIDL_PROGRAM_FILES);
    }
    // A viewer executable of that company and version, opened by the ".pdf" class's command.
    std::u16string InstallViewer(const std::u16string& company, const std::u16string& version) {
        fixtures::VersionFields fields;
        fields.strings = {{u"CompanyName", company}, {u"FileVersion", version}};
        // The path is the same on each call, so a second install overwrites the first one's
        // company and version and the registry command stays valid for it.
        const auto exe = ProgramFiles() + u"Viewer\\Reader\\AcroRd32.exe";
        WriteFile(exe, fixtures::PeFile(fixtures::VersionResource(fields)));
        // The lookup takes two steps: the default value of ".pdf" names a class, and that class's
        // Shell\Open\Command holds the program. Both are needed for a viewer to be found.
        reg::WriteString(reg::HKEY_CLASSES_ROOT, u".pdf", u"", u"AcroExch.Document");
        reg::WriteString(reg::HKEY_CLASSES_ROOT, u"AcroExch.Document\\Shell\\Open\\Command", u"",
                         u"\"" + exe + u"\" \"%1\"");
        return exe;
    }
    // Starts from 1, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a method that
    // returns S_OK without setting its result is caught by the check below.
    bool Bool(HRESULT (_WizardClass::*member)(VARIANT_BOOL*)) {
        VARIANT_BOOL value = 1;
        EXPECT_EQ((wizard_.get()->*member)(&value), S_OK);
        EXPECT_TRUE(value == VARIANT_TRUE || value == VARIANT_FALSE);
        return value == VARIANT_TRUE;
    }

    vl::com::ComPtr<_WizardClass> wizard_;
};

// Goes through three states in order: no data folder, the folder with some other file in it, and
// the folder with the marker. Only the last may answer true.
TEST_F(WizardClass, WizardRanIsTheMarkersExistence) {
    EXPECT_FALSE(Bool(&_WizardClass::WizardRan));
    const auto dataFolder = vl::setup::GetSpecialFolderA(vl::setup::CSIDL_APPDATA) +
                            u"Quillon Systems\\Vocaline\\6.0\\";
    WriteFile(dataFolder + u"Settings.ini", "[x]\r\n");
    EXPECT_FALSE(Bool(&_WizardClass::WizardRan));
    // The marker is written with no bytes, so the answer cannot depend on its contents.
    WriteFile(dataFolder + u"LicenceAccept.dat", "");
    EXPECT_TRUE(Bool(&_WizardClass::WizardRan));
}

TEST_F(WizardClass, CheckForPreviousVLPrefersTheOldestAndLeavesItsArgument) {
    // An installation counts only when folder and file name fit together: 3.1\vlspeak3.exe gives
    // "VL31", while vlspeak4.exe in the same folder gives nothing.
    const struct {
        std::vector<std::u16string> installed;
        std::u16string answer;
    } cases[] = {
        {{}, u""},
        {{u"4.0\\vlspeak4.exe"}, u"VL4"},
        {{u"3.1\\vlspeak3.exe"}, u"VL31"},
        {{u"3.0\\vlspeak3.exe"}, u"VL3"},
        {{u"3.0\\vlspeak4.exe", u"3.1\\vlspeak4.exe"}, u""},  // the wrong file names
    };
    for (const auto& c : cases) {
        const auto root = ProgramFiles() + u"Quillon Systems\\Vocaline\\";
        // Clears what the case before installed; otherwise its program would still be found and
        // answer for this one. Removing a folder that is not there is no error, which the first
        // case relies on.
        std::filesystem::remove_all(vl::win::ToHostPath(root));
        for (const auto& file : c.installed)
            WriteFile(root + file, "MZ");
        const vl::com::Bstr msg(u"message text");
        // A second copy of the pointer, passed by address as the method wants it. Comparing it
        // with msg afterwards shows that the method did not swap the string, and the text check
        // that it did not write into it.
        BSTR argument = msg.get();
        vl::com::Bstr answer;
        ASSERT_EQ(wizard_->CheckForPreviousVL(&argument, answer.put()), S_OK);
        EXPECT_EQ(vl::com::View(answer.get()), c.answer);
        EXPECT_EQ(argument, msg.get());
        EXPECT_EQ(msg.view(), u"message text");
    }
}

// The answer 1 covers three situations: no viewer, a viewer of another company, and a version text
// that does not begin with a number. Otherwise it is the number before the first dot, so "10.1.3"
// gives 10.
TEST_F(WizardClass, GetPDFVersionReadsTheMajorVersionOfAnAdobeViewer) {
    LONG version = 0;
    ASSERT_EQ(wizard_->GetPDFVersion(&version), S_OK);
    EXPECT_EQ(version, 1);  // no viewer
    const struct {
        std::u16string company, fileVersion;
        LONG major;
    } cases[] = {
        {u"Adobe Systems Incorporated", u"9.5.0", 9},
        {u"Adobe Systems Incorporated", u"10.1.3", 10},
        {u"Adobe", u"11.0.23.20", 11},
        {u"Other Viewers Ltd", u"11.0.23.20", 1},
        {u"adobe systems", u"11.0", 1},  // the company test minds letter case
        {u"Adobe Systems", u"beta.2", 1},
    };
    for (const auto& c : cases) {
        InstallViewer(c.company, c.fileVersion);
        ASSERT_EQ(wizard_->GetPDFVersion(&version), S_OK);
        EXPECT_EQ(version, c.major) << vl::text::ToUtf8(c.fileVersion);
    }
    // An Adobe file without a version text fails the call, as the main program expects.
    InstallViewer(u"Adobe Systems", u"");
    // A failing HRESULT has its top bit set and is therefore negative, so this accepts any failure
    // code and not one in particular.
    EXPECT_LT(wizard_->GetPDFVersion(&version), 0);
}

// Asks three times as the machine fills up: without a viewer, with a viewer but no plug-in, and
// with the plug-in in its folder below the viewer's.
TEST_F(WizardClass, CheckForPagePlayLooksBesideTheQuotedViewer) {
    EXPECT_FALSE(Bool(&_WizardClass::CheckForPagePlay));
    const auto exe = InstallViewer(u"Adobe Systems", u"9.0");
    vl::com::Bstr path;
    ASSERT_EQ(wizard_->GetPDFPath(path.put()), S_OK);
    // The command is "...\AcroRd32.exe" "%1"; only its first quoted part comes back. Code that
    // wants to open the file has to take the quotes off first.
    EXPECT_EQ(path.view(), u"\"" + exe + u"\"");  // as the lookup gives it, quotes and all
    EXPECT_FALSE(Bool(&_WizardClass::CheckForPagePlay));
    // The folder comes without a backslash at its end, hence the one that starts the rest of the
    // path.
    WriteFile(vl::firstrun::FolderOfPath(exe) + u"\\plug_ins\\Quillon\\PagePlay.api", "plug-in");
    EXPECT_TRUE(Bool(&_WizardClass::CheckForPagePlay));
    // A path without a backslash has no folder part and comes back whole, not empty.
    EXPECT_EQ(vl::firstrun::FolderOfPath(u"viewer.exe"), u"viewer.exe");
}

TEST_F(WizardClass, RegisteredAndCalledByDispid) {
    // Declared before the object so that it is destroyed after it: the object must be released
    // while the apartment still exists.
    vl::com::ScopedApartment apartment;
    ASSERT_EQ(vl::com::RegisterServer(FIRSTRUN_MODULE), S_OK);
    vl::com::ComPtr<IDispatch> object;
    ASSERT_EQ(vl::com::CoCreate(u"FirstRun.WizardClass", object), S_OK);
    const struct {
        const char16_t* name;
        DISPID id;
    } members[] = {{u"ShowWizard", 0x60030000},         {u"WizardRan", 0x60030001},
                   {u"CheckForPreviousVL", 0x60030002}, {u"GetPDFVersion", 0x60030003},
                   {u"CheckForPagePlay", 0x60030004},   {u"GetPDFPath", 0x60030005}};
    // Callers that use the bare numbers never look a name up, so an id that moves, say after a
    // method is inserted in the interface, would make them call another method. The table pins
    // each name to its number.
    for (const auto& m : members) {
        DISPID id = 0;
        ASSERT_EQ(vl::com::GetDispId(object.get(), m.name, id), S_OK);
        EXPECT_EQ(id, m.id);
    }
    // A method's out argument arrives here as the call's result, so its type is checked along with
    // its value. This test sets up neither marker nor viewer, hence false and 1.
    vl::com::Variant result;
    ASSERT_EQ(vl::com::CallMethod(object.get(), 0x60030001, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_FALSE);
    ASSERT_EQ(vl::com::CallMethod(object.get(), 0x60030003, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 1);
}

}  // namespace
