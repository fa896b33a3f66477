/*
 * Checks how Windows paths turn into host paths under the machine root, and how the machine's
 * folders follow that root. The path tests compare ToHostPath with a path spelled out by hand,
 * making real files where the case of letters matters. The machine tests change the root or the
 * environment for a while and then look again, so what they change has to be put back before they
 * end.
 */
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/text.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"

namespace {

using namespace vl::win;
namespace fs = std::filesystem;

// The parent folder must be there already: a stream that cannot open makes no file and raises no
// error.
void Touch(const fs::path& p) {
    std::ofstream(p) << "x";
}

TEST(Paths, DriveAndBackslashesMapOntoTheMachineRoot) {
    // A drive is replaced by the root, while the path below, which starts with a slash, stays
    // where it is and only has its backslashes turned.
    EXPECT_EQ(ToHostPath(u"C:\\Program Files\\x.ini"), Machine::Root() / "Program Files/x.ini");
    EXPECT_EQ(ToHostPath(u"/tmp\\a\\b"), fs::path("/tmp/a/b"));
}

TEST(Paths, ComponentsResolveWithoutRegardToCase) {
    const auto root = Machine::Root();
    fs::create_directories(root / "Data");
    Touch(root / "Data/Settings.ini");
    const std::u16string rootW = FromHostPath(root);
    EXPECT_EQ(ToHostPath(rootW + u"\\data\\settings.INI"), root / "Data/Settings.ini");
    // A new name keeps its spelling under the resolved folder.
    EXPECT_EQ(ToHostPath(rootW + u"\\DATA\\new.ini"), root / "Data/new.ini");
    // The exact name wins when both spellings exist.
    Touch(root / "Data/settings.ini");
    // Until the second file was made, this spelling led to Settings.ini.
    EXPECT_EQ(ToHostPath(rootW + u"\\Data\\settings.ini"), root / "Data/settings.ini");
}

TEST(Paths, TrailingBlanksAndDotsOfANameAreDropped) {
    EXPECT_EQ(ToHostPath(u"/tmp/name. . "), fs::path("/tmp/name"));
    EXPECT_EQ(ToHostPath(u"/tmp/a./b"), fs::path("/tmp/a/b"));
    // Names that are only dots keep their meaning: "." is passed over and ".." takes "b" back. The
    // slash at the end counts, since fs::path holds "/tmp/" and "/tmp" to be different.
    EXPECT_EQ(ToHostPath(u"/tmp/./b/.."), fs::path("/tmp/"));
}

TEST(Paths, Pieces) {
    EXPECT_EQ(FileNamePart(u"C:\\a\\b.ini"), u"b.ini");
    EXPECT_EQ(FolderPart(u"C:\\a\\b.ini"), u"C:\\a");
    EXPECT_EQ(FileNamePart(u"b.ini"), u"b.ini");
    // One separator is left whether both sides bring one or neither does.
    EXPECT_EQ(JoinPath(u"C:\\a\\", u"\\b"), u"C:\\a\\b");
    EXPECT_EQ(JoinPath(u"C:\\a", u"b"), u"C:\\a\\b");
}

TEST(Machine, SpecialFoldersLiveUnderTheRootAndExist) {
    const auto appData = Machine::SpecialFolderPath(SpecialFolder::AppData);
    EXPECT_EQ(ToHostPath(appData), Machine::Root() / "user/AppData/Roaming");
    // The test makes none of these folders, so asking for the path must be enough for them to
    // exist.
    EXPECT_TRUE(files::IsFolder(appData));
    EXPECT_TRUE(files::IsFolder(Machine::SpecialFolderPath(SpecialFolder::Music)));
    EXPECT_TRUE(files::IsFolder(Machine::SpecialFolderPath(SpecialFolder::ProgramFiles)));
    EXPECT_NE(Machine::SpecialFolderPath(SpecialFolder::Documents),
              Machine::SpecialFolderPath(SpecialFolder::Desktop));
}

TEST(Machine, EveryRootIsItsOwnMachineAndChildrenInheritIt) {
    const auto outerRoot = Machine::Root();
    const auto outerNamespace = Machine::NamespaceId();
    EXPECT_EQ(outerNamespace.size(), 16u);
    {
        ScopedMachineRoot inner;
        EXPECT_EQ(Machine::Root(), inner.path());
        // The root is also kept in the environment, which a child process receives from its
        // parent.
        EXPECT_EQ(std::string(std::getenv("VOCALINE_ROOT")), inner.path().string());
        EXPECT_NE(Machine::NamespaceId(), outerNamespace);
    }
    EXPECT_EQ(Machine::Root(), outerRoot);
    EXPECT_EQ(Machine::NamespaceId(), outerNamespace);
}

TEST(Machine, ProgramFolderIsTheExecutablesFolderUnlessSet) {
    EXPECT_FALSE(Machine::ProgramFolder().empty());
    setenv("VOCALINE_PROGRAM_FOLDER", "/tmp", 1);
    // The variable is read at each call, as the same process sees the change at once.
    EXPECT_EQ(Machine::ProgramFolder(), u"/tmp");
    unsetenv("VOCALINE_PROGRAM_FOLDER");
}

}  // namespace
