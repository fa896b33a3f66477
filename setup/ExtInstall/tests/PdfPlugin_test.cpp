// The PDF viewer's reading plug-in: the messages of each refusal, then a real install through the
// copier program, which is also run on its own with command lines it must refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/text.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"
#include "setup/ExtInstall/CopierCommand.h"
#include "setup/ExtInstall/PdfPlugin.h"
#include "setup/common/GetSpecialFolders.h"
#include "setup/common/tests/pe_test_files.h"

namespace pdf_plugin {
namespace {

namespace fs = std::filesystem;
namespace files = vl::win::files;
namespace fixtures = vl::setup::testing;
using namespace vl::extinstall;

// A PE image whose version resource holds just these two strings. It stands for the viewer as well
// as the plug-in, and since the version is part of the bytes, comparing contents tells which
// plug-in version lies in a folder.
std::string VersionedFile(const std::u16string& company, const std::u16string& version) {
    fixtures::VersionFields fields;
    fields.strings = {{u"CompanyName", company}, {u"FileVersion", version}};
    return fixtures::PeFile(fixtures::VersionResource(fields));
}

// The path needs a backslash, as the folder made first is the text before the last one. A failed
// ASSERT leaves only this helper: the test is marked failed but its next lines still run.
void Write(const std::u16string& path, const std::string& bytes) {
    ASSERT_EQ(files::CreateFolders(path.substr(0, path.find_last_of(u'\\'))), ERROR_SUCCESS);
    ASSERT_EQ(files::WriteAll(path, bytes), ERROR_SUCCESS) << vl::text::ToUtf8(path);
}

// A file already at the target is replaced; without that option copy_file would throw.
void PlaceProgram(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

class PdfPlugin : public ::testing::Test {
protected:
    // Lays out what the product ships: the plug-in with its two subfolders, and the copier. The
    // viewer gets only a path here, so a test begins without one until it calls InstallViewer;
    // plugins_ is worked out from that path and must follow it.
    PdfPlugin() {
        setenv("VOCALINE_PROGRAM_FOLDER", vl::win::Machine::InstalledProgramFolder().c_str(), 1);
        program_ = vl::win::Machine::ProgramFolder();
        data_ = DataFolder();
        viewer_ = vl::setup::GetSpecialFolderA(vl::setup::CSIDL_PROGRAM_FILES) +
                  u"Viewer\\Reader\\AcroRd32.exe";
        plugins_ = ViewerPluginsFolder(viewer_);
        Write(program_ + u"\\vocaline\\pageplayvl.api", VersionedFile(u"Quillon", u"2.0.0.1"));
        Write(program_ + u"\\vocaline\\config\\reader.cfg", "cfg");
        Write(program_ + u"\\vocaline\\defaults\\reader.def", "def");
        // The copier as the build places it beside the main program.
        PlaceProgram(EXTCOPIER_PLACED, Host(program_ + u"\\Mozilla Firefox App\\StartExtCopier"));
        files::CreateFolders(data_);
    }
    ~PdfPlugin() override { unsetenv("VOCALINE_PROGRAM_FOLDER"); }

    static fs::path Host(const std::u16string& path) { return vl::win::ToHostPath(path); }
    // May be called again in one test: the path stays the same, so only the viewer's version
    // changes.
    void InstallViewer(const std::u16string& version) {
        Write(viewer_, VersionedFile(u"Adobe Systems Incorporated", version));
        namespace reg = vl::win::registry;
        // The lookup takes two steps: the extension names a document class, and that class's open
        // command names the executable, in quotes and followed by the file argument.
        reg::WriteString(reg::HKEY_CLASSES_ROOT, u".pdf", u"", u"AcroExch.Document");
        reg::WriteString(reg::HKEY_CLASSES_ROOT, u"AcroExch.Document\\Shell\\Open\\Command", u"",
                         u"\"" + viewer_ + u"\" \"%1\"");
    }
    // Gives result and message as one text. The message starts with a known value, so "True: as it
    // was" also shows that a success leaves it untouched.
    std::u16string Inject(bool admin = true) {
        std::u16string message = u"as it was";
        const bool done = InjectPDFPlugin(message, [admin] { return admin; });
        return (done ? u"True: " : u"False: ") + message;
    }

    // The pause after the copier passes at once.
    vl::win::ScopedVirtualClock clock_{vl::win::VirtualTime::AutoAdvance};
    // data_ ends with a backslash and the others do not, which is why the tests join "vocaline" to
    // it directly.
    std::u16string program_, data_, viewer_, plugins_;
};

// The steps build on each other: each clears away the cause of the refusal before it, so their
// order matters.
TEST_F(PdfPlugin, EachRefusalHasItsMessage) {
    EXPECT_EQ(Inject(), u"False: Version of adobe is less than 9") << "no viewer";
    InstallViewer(u"8.1.0");
    EXPECT_EQ(Inject(), u"False: Version of adobe is less than 9");
    InstallViewer(u"9.5.0");
    // 9.5.0 is new enough, so now the administrator answer decides.
    EXPECT_EQ(Inject(false), u"False: User is not an admin");
    Write(plugins_ + u"\\vocaline\\pageplayvl.api", VersionedFile(u"Quillon", u"2.0.0.1"));
    EXPECT_TRUE(IsPDFPlugInInstalled());
    EXPECT_EQ(Inject(), u"False: PlugIn Already Installed");
    // Taken away again, or the steps below would stop at "Already Installed" and never reach the
    // copier.
    ASSERT_EQ(files::DeleteFile(plugins_ + u"\\vocaline\\pageplayvl.api"), ERROR_SUCCESS);
    EXPECT_FALSE(IsPDFPlugInInstalled());

    // A copier that refuses: the plug-in stays staged, and is not installed.
    const fs::path copier = Host(program_ + u"\\Mozilla Firefox App\\StartExtCopier");
    fs::remove(copier);
    // A script that ends with 2, the status the real copier gives when it refuses. It needs the
    // execute permission set below to be started at all.
    std::ofstream(copier) << "#!/bin/sh\nexit 2\n";
    fs::permissions(copier, fs::perms::owner_all);
    EXPECT_EQ(Inject(), u"False: Could not run StartExtCopier");
    EXPECT_TRUE(files::IsFile(data_ + u"vocaline\\pageplayvl.api"));
    EXPECT_FALSE(IsPDFPlugInInstalled());

    // No copier shipped: nothing can put the plug-in in place.
    fs::remove_all(copier.parent_path());
    // Forgets the starts recorded by the steps above, so that an empty list afterwards speaks for
    // this attempt alone.
    vl::win::model::ResetShellExecutions();
    EXPECT_EQ(Inject(), u"False: Could not run StartExtCopier");
    EXPECT_TRUE(vl::win::model::ShellExecutions().empty());
    EXPECT_FALSE(IsPDFPlugInInstalled());
}

TEST_F(PdfPlugin, TheCopierPutsTheStagedPlugInInTheViewersFolder) {
    InstallViewer(u"11.0.23.20");
    Write(plugins_ + u"\\vocaline\\pageplayvl.api", VersionedFile(u"Quillon", u"1.9.0.0"));
    EXPECT_EQ(Inject(), u"True: as it was");
    EXPECT_EQ(files::ReadAll(plugins_ + u"\\vocaline\\pageplayvl.api"),
              VersionedFile(u"Quillon", u"2.0.0.1"));
    EXPECT_EQ(files::ReadAll(plugins_ + u"\\vocaline\\config\\reader.cfg"), "cfg");
    EXPECT_EQ(files::ReadAll(plugins_ + u"\\vocaline\\defaults\\reader.def"), "def");
    EXPECT_TRUE(IsPDFPlugInInstalled());
    const auto started = vl::win::model::ShellExecutions();
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(started.empty());
    EXPECT_EQ(started.back().file, program_ + u"\\Mozilla Firefox App\\StartExtCopier.exe")
        << "started from the program folder, not from the data folder";
}

// The copier on its own: only the one command line it works out itself is carried out.
TEST_F(PdfPlugin, TheCopierRefusesEveryOtherCommandLine) {
    InstallViewer(u"10.1.3");
    // Staged by hand rather than through Inject, so that the copier alone is under test.
    Write(data_ + u"vocaline\\pageplayvl.api", "staged");
    const std::u16string expected = CopierCommandLine(plugins_, data_);
    // Gives the copier's exit status, or -1 when it did not start or left none; -1 matches neither
    // the 2 nor the 0 expected below.
    const auto run = [&](const std::vector<std::u16string>& arguments) {
        auto copier =
            vl::win::StartProcess(0, vl::text::FromUtf8(EXTCOPIER_PROGRAM), arguments, u"");
        EXPECT_TRUE(copier && copier->WaitWithMessageLoop());
        return copier ? copier->ExitStatus().value_or(-1) : -1;
    };
    const std::u16string elsewhere = data_ + u"Elsewhere";
    // Mostly near misses of the expected line: one folder changed, the first three letters in
    // lower case, "/q" added, or the right text cut after 10 characters into two arguments.
    const struct {
        const char* what;
        std::vector<std::u16string> arguments;
    } refused[] = {
        {"nothing", {}},
        {"another target", {u"PDF" + elsewhere + u"\\vocaline\\," + data_ + u"Vocaline"}},
        {"another source", {u"PDF" + plugins_ + u"\\vocaline\\," + elsewhere}},
        {"the Firefox mode", {plugins_ + u"\\vocaline\\," + data_ + u"Vocaline"}},
        {"lower-case pdf", {u"pdf" + expected.substr(3)}},
        {"no comma", {u"PDF" + plugins_}},
        {"an extra argument", {expected, u"/q"}},
        {"split in two", {expected.substr(0, 10), expected.substr(10)}},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(run(r.arguments), 2) << r.what;
        // Nothing in this test has made either folder yet, so finding one would mean the copier
        // had begun its work before refusing.
        EXPECT_FALSE(fs::exists(Host(plugins_))) << r.what;
        EXPECT_FALSE(fs::exists(Host(elsewhere))) << r.what;
    }

    // The staged folder as a link to somewhere else is refused too.
    const fs::path staged = Host(data_ + u"vocaline");
    // The link leads to the very same files, so the link itself is all that can cause the refusal.
    fs::rename(staged, Host(data_ + u"real"));
    fs::create_directory_symlink(Host(data_ + u"real"), staged);
    EXPECT_EQ(run({expected}), 2);
    EXPECT_FALSE(fs::exists(Host(plugins_)));
    // Removes the link and not the folder behind it, which then gets its name back for the
    // accepted run.
    fs::remove(staged);
    fs::rename(Host(data_ + u"real"), staged);

    // Links among the staged files are passed over; the regular files are copied.
    fs::create_symlink("/etc/hostname", staged / "linked.api");
    // The same line that was refused while the folder was a link.
    EXPECT_EQ(run({expected}), 0);
    EXPECT_EQ(files::ReadAll(plugins_ + u"\\vocaline\\pageplayvl.api"), "staged");
    // symlink_status looks at the name itself, so a copied link would be noticed even if its
    // target did not exist.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Host(plugins_ + u"\\vocaline\\linked.api"))));
}

}  // namespace
}  // namespace pdf_plugin
