// What programs ask the machine: message texts of error numbers, the platform's version, the
// temporary folder, long paths, and the hidden and system attributes.
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/win/files.h"
#include "platform/win/last_error.h"
#include "platform/win/machine.h"
#include "platform/win/pipe.h"
#include "platform/win/system_info.h"

namespace {

namespace w = vl::win;

// Checks at two depths: a few numbers against their exact text, line end included, and the rest
// only for having a text at all. An error number newly reported by the layer belongs in the second
// list at least.
TEST(MessageTexts, EveryNumberTheLayerReportsHasItsText) {
    struct Case {
        LSTATUS error;
        std::u16string text;
    };
    const Case cases[] = {
        {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
        {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
        {w::ERROR_HOTKEY_ALREADY_REGISTERED, u"Hot key is already registered.\r\n"},
        {w::ERROR_CLIPBOARD_NOT_OPEN, u"Thread does not have a clipboard open.\r\n"},
        {ERROR_BADDB, u"The configuration registry database is corrupt.\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(w::FormatMessage(c.error), c.text) << c.error;
    for (const LSTATUS reported : {ERROR_ACCESS_DENIED,
                                   ERROR_INVALID_HANDLE,
                                   ERROR_NOT_ENOUGH_MEMORY,
                                   ERROR_INVALID_DATA,
                                   ERROR_WRITE_FAULT,
                                   ERROR_SHARING_VIOLATION,
                                   ERROR_FILE_EXISTS,
                                   ERROR_INVALID_PARAMETER,
                                   ERROR_INVALID_NAME,
                                   ERROR_ALREADY_EXISTS,
                                   ERROR_FILENAME_EXCED_RANGE,
                                   ERROR_MORE_DATA,
                                   ERROR_NO_MORE_ITEMS,
                                   ERROR_NOT_OWNER,
                                   ERROR_BADKEY,
                                   ERROR_KEY_DELETED,
                                   ERROR_TIMEOUT,
                                   w::ERROR_BAD_FORMAT,
                                   w::ERROR_NOT_SUPPORTED,
                                   w::ERROR_INVALID_FLAGS,
                                   w::ERROR_INVALID_WINDOW_HANDLE,
                                   w::ERROR_INVALID_CURSOR_HANDLE,
                                   w::ERROR_INVALID_HOOK_HANDLE,
                                   w::ERROR_WINDOW_OF_OTHER_THREAD,
                                   w::ERROR_HOTKEY_NOT_REGISTERED,
                                   w::ERROR_INVALID_HOOK_FILTER,
                                   w::ERROR_INVALID_FILTER_PROC,
                                   w::ERROR_INVALID_THREAD_ID,
                                   w::ERROR_RESOURCE_NAME_NOT_FOUND,
                                   w::ERROR_NO_ASSOCIATION})
        EXPECT_TRUE(w::FormatMessage(reported)) << reported;
    // A number without a text gives an empty optional, and the reason is left as the last error,
    // which has to be read before another call replaces it.
    EXPECT_EQ(w::FormatMessage(424242), std::nullopt);
    EXPECT_EQ(w::GetLastError(), w::ERROR_MR_MID_NOT_FOUND);
}

TEST(MachineFacts, VersionTempFolderAndLongPaths) {
    const auto version = w::GetVersionEx();
    EXPECT_EQ(version.platformId, w::VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(version.majorVersion, 6u);
    EXPECT_EQ(version.minorVersion, 2u);
    // The override stays in force until it is reset, beyond this test if need be. The check after
    // it is therefore an EXPECT: a failing ASSERT would return early and leave version 5.1 to
    // later tests.
    w::model::SetOsVersion({5, 1, 2600, w::VER_PLATFORM_WIN32_NT, u"Service Pack 3"});
    EXPECT_EQ(w::GetVersionEx().minorVersion, 1u);
    w::model::ResetOsVersion();
    EXPECT_EQ(w::GetVersionEx().minorVersion, 2u);

    const auto temp = w::GetTempPath();
    // Asserted because the paths below are made by appending names directly, with no separator
    // between.
    ASSERT_TRUE(temp.ends_with(u"\\"));
    EXPECT_TRUE(w::files::IsFolder(temp));
    // A path that exists and is already in its long form comes back unchanged, trailing backslash
    // included.
    EXPECT_EQ(w::GetLongPathName(temp), temp);
    // Two kinds of missing path are told apart: here the folder exists and only the last part is
    // absent, which gives "file not found"; below, the folder `none` is absent itself, which gives
    // "path not found". The test relies on neither name existing in the temporary folder.
    EXPECT_EQ(w::GetLongPathName(temp + u"downloadTest.dat"), std::nullopt);
    EXPECT_EQ(w::GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(w::GetLongPathName(temp + u"none\\x"), std::nullopt);
    EXPECT_EQ(w::GetLastError(), ERROR_PATH_NOT_FOUND);
}

// Hidden can come from two sources, a leading dot in the name or a stored attribute; system comes
// from a stored one here. Both files are written first so that the attributes have something to be
// read from.
TEST(MachineFacts, HiddenAndSystemAttributes) {
    const auto folder = w::Machine::SpecialFolderPath(w::SpecialFolder::AppData);
    const auto plain = folder + u"\\FFPlay.dat";
    const auto dotted = folder + u"\\.secret";
    ASSERT_EQ(w::files::WriteAll(plain, "x"), ERROR_SUCCESS);
    ASSERT_EQ(w::files::WriteAll(dotted, "x"), ERROR_SUCCESS);
    EXPECT_FALSE(w::files::GetAttributes(plain)->hidden);
    EXPECT_TRUE(w::files::GetAttributes(dotted)->hidden) << "Linux hides dot files";
    // The arguments are hidden, then system. A file system without extended attributes cannot
    // store them, so the test is skipped from here on; the dot file check above has run by then.
    const LSTATUS set = w::files::SetHiddenSystem(plain, true, true);
    if (set == w::ERROR_NOT_SUPPORTED) GTEST_SKIP() << "no extended attributes here";
    ASSERT_EQ(set, ERROR_SUCCESS);
    auto attributes = w::files::GetAttributes(plain);
    EXPECT_TRUE(attributes->hidden);
    EXPECT_TRUE(attributes->system);
    // Each call states both flags, not a change to one: false and true clear hidden and keep
    // system.
    ASSERT_EQ(w::files::SetHiddenSystem(plain, false, true), ERROR_SUCCESS);
    // Read anew, since `attributes` holds the values of the earlier read and does not follow the
    // file.
    attributes = w::files::GetAttributes(plain);
    EXPECT_FALSE(attributes->hidden);
    EXPECT_TRUE(attributes->system);
    EXPECT_EQ(w::files::SetHiddenSystem(plain, false, false), ERROR_SUCCESS);
    // Clearing what is already clear must count as success, so callers need not look at the
    // present state first.
    EXPECT_EQ(w::files::SetHiddenSystem(plain, false, false), ERROR_SUCCESS) << "already clear";
    EXPECT_FALSE(w::files::GetAttributes(plain)->system);
}

}  // namespace
