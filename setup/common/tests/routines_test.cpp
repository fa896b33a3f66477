// The shared setup routines on the machine and registry models: special folders, the file test,
// copy by pattern, run and wait, the registry value read and the PDF viewer lookup.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/registry.h"
#include "platform/win/shell_execute.h"
#include "setup/common/CopyFiles.h"
#include "setup/common/GetSpecialFolders.h"
#include "setup/common/IFFileExists.h"
#include "setup/common/LaunchAcrobat.h"
#include "setup/common/ShellAndWait.h"

namespace {

namespace setup = vl::setup;
namespace files = vl::win::files;
namespace reg = vl::win::registry;
using vl::text::FromUtf8;

// Only joins the names; nothing is created or checked on disk.
std::u16string RootPath(const std::string& relative) {
    return FromUtf8((vl::win::Machine::Root() / relative).string());
}

// Creates the parent folder first, cutting the path at its last slash or backslash, so the path
// must contain one. A failed ASSERT leaves only this helper, not the test that called it.
void Write(const std::u16string& path, const std::string& bytes = "x") {
    ASSERT_EQ(files::CreateFolders(path.substr(0, path.find_last_of(u"\\/"))), ERROR_SUCCESS);
    ASSERT_EQ(files::WriteAll(path, bytes), ERROR_SUCCESS);
}

TEST(SetupRoutines, SpecialFoldersAndFileTests) {
    const auto appData = setup::GetSpecialFolderA(setup::CSIDL_APPDATA);
    const auto programFiles = setup::GetSpecialFolderA(setup::CSIDL_PROGRAM_FILES);
    // The folder comes back with a trailing backslash, so names can be appended to it directly, as
    // is done for the file below.
    EXPECT_EQ(appData,
              vl::win::Machine::SpecialFolderPath(vl::win::SpecialFolder::AppData) + u"\\");
    EXPECT_TRUE(programFiles.ends_with(u"Program Files\\"));
    EXPECT_TRUE(files::IsFolder(programFiles));
    EXPECT_EQ(setup::GetSpecialFolderA(5), u"");

    const auto file = programFiles + u"Quillon Systems\\Vocaline\\4.0\\vlspeak4.exe";
    EXPECT_FALSE(setup::FileExist(file));
    Write(file);
    EXPECT_TRUE(setup::FileExist(file));
    // The same file spelled in other letter cases must still be found.
    EXPECT_TRUE(setup::FileExist(programFiles + u"quillon systems\\VOCALINE\\4.0\\VLSPEAK4.EXE"));
    EXPECT_FALSE(setup::FileExist(programFiles + u"Quillon Systems"));  // a folder
    EXPECT_FALSE(setup::FileExist(u""));
}

// Message boxes are recorded in state that outlives a single test, so the constructor clears them
// before each one. Both folders end in a backslash, the form in which the tests hand them to the
// copy routine.
class CopyFiles : public ::testing::Test {
protected:
    CopyFiles() { vl::desktop::model::ResetMessageBoxes(); }
    std::u16string source_ = RootPath("ship") + u"\\", target_ = RootPath("staged") + u"\\";
};

TEST_F(CopyFiles, CountsEveryMatchingEntryDotsIncludedAndCopiesTheFiles) {
    Write(source_ + u"a.js", "new a");
    Write(source_ + u"B.RDF", "b");
    Write(source_ + u"noext", "n");
    Write(source_ + u"sub\\inner.txt", "i");
    // A file of the same name already in the target shows that the copy replaces it.
    Write(target_ + u"a.js", "old a");
    // "." and ".." and a.js, B.RDF, noext (a name without a dot matches "*.*") and sub.
    EXPECT_EQ(setup::rgbCopyFiles(source_, target_, u"*.*"), 6);
    EXPECT_EQ(files::ReadAll(target_ + u"a.js"), "new a");
    EXPECT_EQ(files::ReadAll(target_ + u"B.RDF"), "b");
    EXPECT_EQ(files::ReadAll(target_ + u"noext"), "n");
    EXPECT_FALSE(files::Exists(target_ + u"sub"));  // subfolders are not copied
    // A pattern that the dots do not match counts only the names.
    EXPECT_EQ(setup::rgbCopyFiles(source_, target_, u"*.js"), 1);
    EXPECT_TRUE(vl::desktop::model::ShownMessageBoxes().empty());
}

TEST_F(CopyFiles, EmptyFolderCountsTwoAndMissingOrUnmatchedShowsTheMessage) {
    ASSERT_EQ(files::CreateFolders(source_), ERROR_SUCCESS);
    // The two are the dot entries, which match "*.*" even in a folder without files. The result
    // therefore counts matches and not copies, and the target folder must exist although nothing
    // was put in it.
    EXPECT_EQ(setup::rgbCopyFiles(source_, target_, u"*.*"), 2);
    EXPECT_TRUE(files::IsFolder(target_));
    EXPECT_TRUE(files::Enumerate(target_).empty());

    EXPECT_EQ(setup::rgbCopyFiles(RootPath("missing") + u"\\", target_, u"*.*"), 0);
    // The dots do not match "*.xpi", so the count is zero, and zero brings up the message just as
    // a missing folder does.
    EXPECT_EQ(setup::rgbCopyFiles(source_, target_, u"*.xpi"), 0);
    const auto boxes = vl::desktop::model::ShownMessageBoxes();
    // Indexing below needs both boxes to be there, hence ASSERT. They are listed in call order and
    // name the pattern, not the folder.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"No *.* files found.");
    EXPECT_EQ(boxes[1].text, u"No *.xpi files found.");
    EXPECT_EQ(boxes[0].style, unsigned(vl::desktop::kOkOnly));
}

TEST(SetupRoutines, ShellExecuteWaitStartsInTheProgramsFolderAndWaits) {
    vl::win::model::ResetShellExecutions();
    const auto folder = vl::win::Machine::InstalledProgramFolder();
    const auto program = FromUtf8(folder.string()) + u"\\Copier.exe";
    // The script writes its working folder to the file named by its first argument. As that name
    // is relative, where.txt turns up in the program folder only if the start folder and the
    // argument were both passed on, and it can be read right after the call only if the call
    // waited.
    Write(FromUtf8((folder / "Copier").string()), "#!/bin/sh\npwd > \"$1\"\n");
    ::chmod((folder / "Copier").c_str(), 0700);
    // In this mode the script is really run, which the check of where.txt depends on.
    vl::win::model::SetShellExecuteMode(vl::win::model::ShellMode::Start);
    EXPECT_TRUE(setup::ShellExecuteWait(0, program, u"where.txt"));
    // The expected path is canonical, with symbolic links resolved, and the newline is the one pwd
    // prints.
    EXPECT_EQ(files::ReadAll(FromUtf8((folder / "where.txt").string())),
              std::filesystem::canonical(folder).string() + "\n");
    const auto run = vl::win::model::ShellExecutions().back();
    EXPECT_EQ(run.directory, FromUtf8(folder.string()));
    EXPECT_EQ(run.operation, u"open");
    EXPECT_EQ(run.show, 1);
    EXPECT_FALSE(setup::ShellExecuteWait(0, FromUtf8(folder.string()) + u"\\None.exe", u""));
    vl::win::model::ResetShellExecutions();
}

TEST(SetupRoutines, RegQueryStringValueReadsTextAndShortBinaryOnly) {
    auto key = reg::Key::Create(reg::HKEY_LOCAL_MACHINE, u"Software\\Viewer");
    ASSERT_TRUE(key);
    // Text ends at its first NUL, so "Cut" gives only "a". Binary data of up to four bytes is read
    // as a signed 16-bit number from its low two bytes: 34 12 FF FF is 0x1234, or 4660, and FE FF
    // 00 00 is -2. Five bytes are too many, and DWORD and expandable strings give empty text even
    // though the values exist.
    const struct {
        std::u16string name;
        reg::Value value;
        std::u16string text;
    } cases[] = {
        {u"Text", reg::StringValue(u"C:\\Viewer"), u"C:\\Viewer"},
        {u"Cut", {reg::REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0}}, u"a"},
        {u"Dword", reg::DwordValue(7), u""},
        {u"Expand", reg::StringValue(u"%x%", reg::REG_EXPAND_SZ), u""},
        {u"Bin4", {reg::REG_BINARY, {0x34, 0x12, 0xFF, 0xFF}}, u"4660"},
        {u"BinNegative", {reg::REG_BINARY, {0xFE, 0xFF, 0, 0}}, u"-2"},
        {u"Bin1", {reg::REG_BINARY, {9}}, u"9"},
        {u"Bin5", {reg::REG_BINARY, {1, 2, 3, 4, 5}}, u""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(reg::SetValue(key.handle(), c.name, c.value), ERROR_SUCCESS);
        EXPECT_EQ(setup::RegQueryStringValue(key.handle(), c.name), c.text)
            << vl::text::ToUtf8(c.name);
    }
    EXPECT_EQ(setup::RegQueryStringValue(key.handle(), u"Missing"), u"");
    // A handle that no call here opened gives the same empty text as a missing value, so the
    // caller cannot tell the two apart.
    EXPECT_EQ(setup::RegQueryStringValue(0x1234, u"Text"), u"");
}

// The environment variable belongs to the whole process, so the destructor removes it again to
// keep it from reaching later tests. The folder is also kept as a member, since one test places a
// file there.
class DetectPdf : public ::testing::Test {
protected:
    DetectPdf() {
        program_ = vl::win::Machine::InstalledProgramFolder().string();
        setenv("VOCALINE_PROGRAM_FOLDER", program_.c_str(), 1);
    }
    ~DetectPdf() override { unsetenv("VOCALINE_PROGRAM_FOLDER"); }
    void Command(std::u16string_view docClass, std::u16string_view command) {
        reg::WriteString(reg::HKEY_CLASSES_ROOT,
                         std::u16string(docClass) + u"\\Shell\\Open\\Command", u"", command);
    }
    std::string program_;
};

TEST_F(DetectPdf, ReadsTheQuotedViewerOfTheOpenCommand) {
    EXPECT_EQ(setup::DetectPDF(), u"");
    // The extension now names a class that has no open command yet, which is what sends the lookup
    // to the fallback class.
    reg::WriteString(reg::HKEY_CLASSES_ROOT, u".pdf", u"", u"Viewer.Document");
    Command(u"AcroExch.Document.7", u"\"C:\\Acro\\Acrobat.exe\" \"%1\"");
    EXPECT_EQ(setup::DetectPDF(), u"\"C:\\Acro\\Acrobat.exe\"");  // the fallback class
    const struct {
        std::u16string command, answer;
    } cases[] = {
        {u"\"C:\\Program Files\\Viewer\\viewer.exe\" /open \"%1\"",
         u"\"C:\\Program Files\\Viewer\\viewer.exe\""},
        {u"C:\\Viewer\\viewer.exe \"%1\"", u""},  // not quoted
        {u"\"C:\\Viewer\\viewer.exe", u""},       // no second quote
        {u"\"\"", u"\"\""},
    };
    // The fallback command stays registered during these cases. The empty answers thus show that a
    // class whose command lacks a quoted program does not fall back; only a class without a
    // command does. The answer runs from the first quote to the second, both included.
    for (const auto& c : cases) {
        Command(u"Viewer.Document", c.command);
        EXPECT_EQ(setup::DetectPDF(), c.answer) << vl::text::ToUtf8(c.command);
    }
}

TEST_F(DetectPdf, WithCheckPdfAsksForTheAssociatedProgram) {
    // The presence of check.pdf in the program folder switches the lookup to the associated
    // program. The answers differ in form from the other test: the path has no quotes, and
    // failures come back as words instead of empty text.
    Write(FromUtf8(program_) + u"\\check.pdf", "%PDF-1.4");
    EXPECT_EQ(setup::DetectPDF(), u"no association");
    reg::WriteString(reg::HKEY_CLASSES_ROOT, u".pdf", u"", u"Viewer.Document");
    Command(u"Viewer.Document", u"\"C:\\Viewer\\viewer.exe\" \"%1\"");
    EXPECT_EQ(setup::DetectPDF(), u"C:\\Viewer\\viewer.exe");  // the path without quotes
    // A command that names no program is a bad format.
    Command(u"Viewer.Document", u"");
    EXPECT_EQ(setup::DetectPDF(), u"error");
}

}  // namespace
