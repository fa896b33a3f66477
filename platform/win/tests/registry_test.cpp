/*
 * Checks the registry, which keeps each hive as a text file, through its public calls and through
 * the bytes of those files. Tests write keys and values, then read them by handle, by path or from
 * a hive parsed again, so both the state in memory and the stored format are covered. Further
 * tests damage a hive file, make it read-only or move its folder away, and compare statuses and
 * content. Child processes change the same hives to show that handles, change stamps and
 * concurrent writes hold across processes. A child must be waited for before its effect is
 * checked.
 */
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/testing/child_process.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace {

using namespace vl::win::registry;
using namespace std::string_literals;
using vl::testing::ChildProcess;
using vl::text::U16;
namespace files = vl::win::files;

// The registry folder is a host path, while the `files` calls take the Windows form, hence the
// conversion after the name is joined on.
std::u16string HiveFile(const char* name) {
    return vl::win::FromHostPath(vl::win::Machine::RegistryFolder() / name);
}

// Replaces the hive file by a copy of itself, so that the next call parses it again.
void ReloadFromDisk(const char* hive) {
    // The bytes are written back unchanged, so a difference seen afterwards comes from parsing or
    // writing the hive and not from this helper. A failed ASSERT leaves only the helper; the
    // calling test goes on.
    const auto bytes = files::ReadAll(HiveFile(hive));
    ASSERT_TRUE(bytes);
    ASSERT_EQ(files::WriteAll(HiveFile(hive), *bytes), ERROR_SUCCESS);
}

// EXPECT is used because ASSERT cannot return from a function with a result; after a failure the
// caller gets whatever `Create` gave. Callers that drop the result only want the key to exist, as
// closing the handle does not delete it.
Key CreateKey(HKEY root, std::u16string_view path) {
    LSTATUS error = ERROR_SUCCESS;
    Key key = Key::Create(root, path, &error);
    EXPECT_EQ(error, ERROR_SUCCESS);
    return key;
}

// Takes the data as it is, with no terminator added and no length checked, so that tests can store
// data that does not fit its type.
Value Bytes(std::uint32_t type, std::vector<std::uint8_t> bytes) {
    return Value{type, std::move(bytes)};
}

enum class Listing { Values, Subkeys };
// Lists names by counting the index up until a call does not succeed. Any status other than
// success ends the list, so a name too long for 256 characters with its NUL would cut it short
// without an error; use this only on keys with short names.
std::vector<std::u16string> Names(HKEY key, Listing what) {
    std::vector<std::u16string> names;
    std::u16string name;
    for (std::uint32_t i = 0;; ++i) {
        const LSTATUS status =
            what == Listing::Values ? EnumValue(key, i, 256, name) : EnumKey(key, i, 256, name);
        if (status != ERROR_SUCCESS) return names;
        names.push_back(name);
    }
}

TEST(Registry, EveryValueTypeComesBackByteForByteFromTheFile) {
    std::vector<std::uint8_t> everyByte;
    // The counter is an int because a byte would wrap from 255 to 0 and the loop would not end.
    for (int b = 0; b < 256; ++b)
        everyByte.push_back(std::uint8_t(b));
    // The s suffix keeps the text after the embedded NUL, which a plain pointer would cut off. The
    // lone surrogate has no valid UTF-8 form, so it shows that the file format can carry any
    // 16-bit unit, while the pair beside it is a proper character.
    const auto awkward =
        u"caf\u00e9 \"q\" back\\slash 100% tab\tline\nnul\0x lone\xD800 pair\xD83D\xDE00 \x7f"s;
    // Beside well-formed data the table holds strings without a terminator or with an odd byte
    // count, a three-byte dword and an unknown type number. The registry does not check data
    // against its type, so all of these must survive unchanged.
    const struct {
        const char* name;
        Value value;
    } cases[] = {
        {"", StringValue(u"default value")},  // written first, so listed first
        {"Sz", StringValue(u"Alex Voice")},
        {"Awkward", StringValue(awkward)},
        {"Expand", StringValue(u"%SystemRoot%\\speech", REG_EXPAND_SZ)},
        {"Multi", MultiStringValue({u"one", u"", u"thr\"ee"})},
        {"MultiEmpty", MultiStringValue({})},
        {"Dword", DwordValue(0xDEADBEEF)},
        {"BigEndian", Bytes(REG_DWORD_BIG_ENDIAN, {0x12, 0x34, 0x56, 0x78})},
        {"Binary", Bytes(REG_BINARY, everyByte)},
        {"EmptyBinary", Bytes(REG_BINARY, {})},
        {"None", Bytes(REG_NONE, {1, 2})},
        {"SzWithoutNul", Bytes(REG_SZ, {'a', 0, 'b', 0})},
        {"SzOddBytes", Bytes(REG_SZ, {'a', 0, 0})},
        {"MultiUnclosed", Bytes(REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0})},
        {"ShortDword", Bytes(REG_DWORD, {1, 2, 3})},
        {"OtherType", Bytes(0x12345, {0xFF})},
        {"name \"with\" \\ and \x01", DwordValue(7)},
    };
    {
        // The key name contains a percent sign, a control character and a closing bracket, which
        // need escaping in a section header. The inner block closes the handle before the hive is
        // reloaded, so the later reads start from a fresh open.
        const Key key = CreateKey(HKEY_CURRENT_USER, u"Software\\Types\\%odd\x01 key]");
        for (const auto& c : cases)
            ASSERT_EQ(SetValue(key.handle(), U16(c.name), c.value), ERROR_SUCCESS) << c.name;
    }
    ReloadFromDisk("HKCU");
    const Key key = Key::Open(HKEY_CURRENT_USER, u"software\\types\\%ODD\x01 KEY]");
    ASSERT_TRUE(key);
    for (const auto& c : cases) {
        Value read;
        // The comparison below covers type and bytes, so a value that came back repaired, for
        // instance with a terminator added, would fail.
        ASSERT_EQ(QueryValue(key.handle(), U16(c.name), read), ERROR_SUCCESS) << c.name;
        EXPECT_EQ(read, c.value) << c.name;
    }
    // Big-endian data is turned into a number on reading: the bytes 12 34 56 78 give 0x12345678.
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"Software\\Types\\%odd\x01 key]", u"BigEndian"),
              0x12345678u);
    // The file is meant for people too.
    const auto text = *files::ReadAll(HiveFile("HKCU"));
    // In the header the percent sign becomes %0025, the control character %0001 and the closing
    // bracket is doubled, so that it does not end the header early. The default value is the one
    // with the empty name.
    EXPECT_NE(text.find("[Software\\Types\\%0025odd%0001 key]]\n\"\"=sz:\"default value\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("\"Dword\"=dword:deadbeef\n"), std::string::npos);
    // The empty string in the middle must stay as its own pair of quotes, or the list would come
    // back with two entries instead of three.
    EXPECT_NE(text.find("\"Multi\"=multi_sz:\"one\",\"\",\"thr\\\"ee\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Sz\"=sz:\"Alex Voice\"\n"), std::string::npos);
}

TEST(Registry, TypedHelpersAndAnsiData) {
    // The key does not exist yet; the helper creates the path before it sets the value.
    ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"Software\\Q", u"Name", u"caf\u00e9 \u20ac"),
              ERROR_SUCCESS);
    ASSERT_EQ(WriteDword(HKEY_LOCAL_MACHINE, u"Software\\Q", u"Count", 42), ERROR_SUCCESS);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Q", u"Name"), u"caf\u00e9 \u20ac");
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"Software\\Q", u"Count"), 42u);
    // The typed readers do not convert: a number is not returned as text, nor text as a number.
    // The result is empty, the same as for a missing value or key.
    EXPECT_FALSE(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Q", u"Count"));  // wrong type
    EXPECT_FALSE(ReadDword(HKEY_LOCAL_MACHINE, u"Software\\Q", u"Name"));
    EXPECT_FALSE(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Q", u"Missing"));
    EXPECT_FALSE(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Nothing", u"Name"));

    const Value text = StringValue(u"caf\u00e9 \u20ac");
    // Seven UTF-16 units, the NUL included, become seven bytes, with the accented e as 0xE9 and
    // the euro sign as 0x80. The terminator is part of the data in both directions.
    const std::vector<std::uint8_t> ansi = {'c', 'a', 'f', 0xE9, ' ', 0x80, 0};
    EXPECT_EQ(AnsiData(text), ansi);
    EXPECT_EQ(FromAnsiData(REG_SZ, ansi), text);
    // Each string keeps its NUL and one more closes the list, so two letters take five bytes.
    EXPECT_EQ(AnsiData(MultiStringValue({u"a", u"b"})),
              (std::vector<std::uint8_t>{'a', 0, 'b', 0, 0}));
    EXPECT_EQ(AnsiData(DwordValue(1)), DwordValue(1).bytes);  // other types pass unchanged
}

TEST(Registry, SizedReadGivesMoreDataAndTheNeededSize) {
    const Key key = CreateKey(HKEY_CURRENT_USER, u"Software\\Run");
    ASSERT_EQ(SetValue(key.handle(), u"App", StringValue(u"abcd")), ERROR_SUCCESS);  // 10 bytes
    // Starts with a stray byte and another type, so the checks below show that a failed call
    // clears the data yet fills in the type.
    Value out{REG_NONE, {9}};
    std::size_t needed = 0;
    EXPECT_EQ(QueryValueSized(key.handle(), u"App", 0, out, needed), ERROR_MORE_DATA);
    // Four characters and the NUL at two bytes each make 10. A caller can ask with size 0,
    // allocate what is needed and ask again.
    EXPECT_EQ(needed, 10u);
    EXPECT_EQ(out.type, std::uint32_t(REG_SZ));
    EXPECT_TRUE(out.bytes.empty());
    // One byte short is still refused, and the exact size is enough: the limit is inclusive.
    EXPECT_EQ(QueryValueSized(key.handle(), u"App", 9, out, needed), ERROR_MORE_DATA);
    EXPECT_EQ(QueryValueSized(key.handle(), u"App", 10, out, needed), ERROR_SUCCESS);
    EXPECT_EQ(out, StringValue(u"abcd"));
    EXPECT_EQ(QueryValueSized(key.handle(), u"Missing", 10, out, needed), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, AnOverlongEntryGivesMoreDataForItsIndexOnly) {
    // 300 characters are more than the 255 that fit beside a NUL in the buffer of 256 used below.
    const std::u16string longName(300, u'L');
    const Key key = CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quillon Systems\\SpeechPlugins1");
    ASSERT_EQ(SetValue(key.handle(), u"ECI", StringValue(u"{clsid}")), ERROR_SUCCESS);
    ASSERT_EQ(SetValue(key.handle(), longName, StringValue(u"{clsid}")), ERROR_SUCCESS);
    // Here the name is short but the data is not: 301 units of two bytes are 602 bytes, over the
    // limit of 512 used below.
    ASSERT_EQ(SetValue(key.handle(), u"LongData", StringValue(std::u16string(300, u'd'))),
              ERROR_SUCCESS);
    for (const auto* name : {u"Sapi5", u"SpeechServer"})
        ASSERT_EQ(SetValue(key.handle(), name, StringValue(u"{clsid}")), ERROR_SUCCESS);

    // Written order: ECI, LLL..., LongData, Sapi5, SpeechServer.
    const struct {
        // The two failures differ: if the name does not fit, it comes back empty; if only the data
        // does not fit, the name is still given. In both cases the next index works, so a caller
        // can skip the entry and go on.
        LSTATUS status;
        const char16_t* name;
    } expected[] = {{ERROR_SUCCESS, u"ECI"},          {ERROR_MORE_DATA, u""},
                    {ERROR_MORE_DATA, u"LongData"},   {ERROR_SUCCESS, u"Sapi5"},
                    {ERROR_SUCCESS, u"SpeechServer"}, {ERROR_NO_MORE_ITEMS, u""}};
    for (std::uint32_t i = 0; i < std::size(expected); ++i) {
        std::u16string name;
        Value data;
        // The index runs one past the five values, so the last round checks the end of the list.
        EXPECT_EQ(EnumValue(key.handle(), i, 256, name, &data, 512), expected[i].status) << i;
        if (expected[i].status != ERROR_NO_MORE_ITEMS) {
            EXPECT_EQ(name, expected[i].name) << i;
        }
        if (expected[i].status == ERROR_SUCCESS) {
            EXPECT_EQ(data, StringValue(u"{clsid}")) << i;
        }
    }
    std::u16string name;
    // 300 characters and the NUL need 301. No data is asked for, so its size does not matter.
    EXPECT_EQ(EnumValue(key.handle(), 1, 301, name), ERROR_SUCCESS);
    EXPECT_EQ(name, longName);

    // Subkeys follow the same rule. In name order the long name falls between the other two, at
    // index 1.
    for (const auto& sub : {u"a", longName.c_str(), u"z"})
        CreateKey(key.handle(), sub);
    EXPECT_EQ(EnumKey(key.handle(), 0, 256, name), ERROR_SUCCESS);
    EXPECT_EQ(EnumKey(key.handle(), 1, 256, name), ERROR_MORE_DATA);
    EXPECT_EQ(EnumKey(key.handle(), 2, 256, name), ERROR_SUCCESS);
    EXPECT_EQ(name, u"z");
    EXPECT_EQ(EnumKey(key.handle(), 3, 256, name), ERROR_NO_MORE_ITEMS);
}

TEST(Registry, NamesMatchWithoutCaseAndKeepTheirFirstCase) {
    bool created = false;
    Key key =
        Key::Create(HKEY_CURRENT_USER, u"Software\\Quillon Systems\\\u00c4rger", nullptr, &created);
    EXPECT_TRUE(created);
    // The same path in other case, with the first letter of the last part changed from capital to
    // small umlaut, so case folding has to reach beyond ASCII. The flag must be reset to false by
    // the call, since it is still true from before.
    key =
        Key::Create(HKEY_CURRENT_USER, u"SOFTWARE\\quillon systems\\\u00e4RGER", nullptr, &created);
    ASSERT_TRUE(key);
    EXPECT_FALSE(created);
    ASSERT_EQ(SetValue(key.handle(), u"Voice", StringValue(u"one")), ERROR_SUCCESS);
    ASSERT_EQ(SetValue(key.handle(), u"VOICE", StringValue(u"two")), ERROR_SUCCESS);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"software\\QUILLON SYSTEMS\\\u00c4RGER", u"voice"),
              u"two");
    // The second write replaced the data but not the spelling, so there is one value under its
    // first name.
    EXPECT_EQ(Names(key.handle(), Listing::Values), std::vector<std::u16string>{u"Voice"});
    const Key software = Key::Open(HKEY_CURRENT_USER, u"software");
    EXPECT_EQ(Names(software.handle(), Listing::Subkeys),
              std::vector<std::u16string>{u"Quillon Systems"});
    EXPECT_EQ(DeleteValue(key.handle(), u"vOiCe"), ERROR_SUCCESS);
    // The first call removed the value in yet another case; there is no second entry left under
    // the original spelling.
    EXPECT_EQ(DeleteValue(key.handle(), u"Voice"), ERROR_FILE_NOT_FOUND);
}

TEST(Registry, ValuesAreListedInTheOrderTheyWereWrittenAndKeysInNameOrder) {
    const Key key = CreateKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Quillon Systems\\SpeechPlugins1");
    for (const auto* name : {u"Sapi5", u"ECI", u"SpeechServer", u"Added"})
        ASSERT_EQ(SetValue(key.handle(), name, StringValue(u"{clsid}")), ERROR_SUCCESS);
    // Created out of order and in mixed case: a plain comparison of character codes would put the
    // capital C first, but the order expected below ignores case.
    for (const auto* sub : {u"b", u"a", u"C"})
        CreateKey(key.handle(), sub);
    const std::vector<std::u16string> written{u"Sapi5", u"ECI", u"SpeechServer", u"Added"};
    EXPECT_EQ(Names(key.handle(), Listing::Values), written);
    EXPECT_EQ(Names(key.handle(), Listing::Subkeys),
              (std::vector<std::u16string>{u"a", u"b", u"C"}));

    // Written again, a value keeps its place; deleted and written again, it comes last.
    ASSERT_EQ(SetValue(key.handle(), u"ECI", StringValue(u"{other}")), ERROR_SUCCESS);
    EXPECT_EQ(Names(key.handle(), Listing::Values), written);
    ASSERT_EQ(DeleteValue(key.handle(), u"Sapi5"), ERROR_SUCCESS);
    ASSERT_EQ(SetValue(key.handle(), u"Sapi5", StringValue(u"{clsid}")), ERROR_SUCCESS);
    const std::vector<std::u16string> now{u"ECI", u"SpeechServer", u"Added", u"Sapi5"};
    EXPECT_EQ(Names(key.handle(), Listing::Values), now);

    // The order is the file's, so another process sees it too.
    ReloadFromDisk("HKLM");
    const Key reopened =
        Key::Open(HKEY_LOCAL_MACHINE, u"Software\\Quillon Systems\\SpeechPlugins1");
    EXPECT_EQ(Names(reopened.handle(), Listing::Values), now);
}

TEST(Registry, ClassesRootIsTheUserKeysOverTheMachineKeys) {
    // Sets up one key in both hives, spelled differently, and one key in each hive alone. Value x
    // exists on both sides and y only on the machine's, so the view has to merge single values and
    // not just pick one key.
    ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Both", u"x", u"machine"),
              ERROR_SUCCESS);
    ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Both", u"y", u"machine"),
              ERROR_SUCCESS);
    ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Classes\\BOTH", u"X", u"user"),
              ERROR_SUCCESS);
    ASSERT_EQ(WriteString(HKEY_CURRENT_USER, u"Software\\Classes\\UserOnly", u"", u"u"),
              ERROR_SUCCESS);
    ASSERT_EQ(WriteString(HKEY_LOCAL_MACHINE, u"Software\\Classes\\MachineOnly", u"", u"m"),
              ERROR_SUCCESS);

    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u"both", u"x"), u"user");
    EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, u"both", u"y"), u"machine");
    // A key in both hives is listed once, in the user's spelling; the same holds for the value X
    // below.
    EXPECT_EQ(Names(HKEY_CLASSES_ROOT, Listing::Subkeys),
              (std::vector<std::u16string>{u"BOTH", u"MachineOnly", u"UserOnly"}));
    const Key both = Key::Open(HKEY_CLASSES_ROOT, u"Both");
    EXPECT_EQ(Names(both.handle(), Listing::Values), (std::vector<std::u16string>{u"X", u"y"}));

    // New keys go to the machine unless they sit under a key only the user has.
    CreateKey(HKEY_CLASSES_ROOT, u"New\\Deeper");
    // `UserOnly` exists only in the user's hive, so the subkey is created there, and the machine's
    // hive must not gain a parent of that name.
    CreateKey(HKEY_CLASSES_ROOT, u"UserOnly\\Sub");
    EXPECT_TRUE(Key::Open(HKEY_LOCAL_MACHINE, u"Software\\Classes\\New\\Deeper"));
    EXPECT_TRUE(Key::Open(HKEY_CURRENT_USER, u"Software\\Classes\\UserOnly\\Sub"));
    EXPECT_FALSE(Key::Open(HKEY_LOCAL_MACHINE, u"Software\\Classes\\UserOnly"));
    // Values go to the user's key where there is one.
    ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, u"Both", u"z", u"v"), ERROR_SUCCESS);
    ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, u"MachineOnly", u"z", u"v"), ERROR_SUCCESS);
    EXPECT_TRUE(ReadString(HKEY_CURRENT_USER, u"Software\\Classes\\Both", u"z"));
    EXPECT_TRUE(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Classes\\MachineOnly", u"z"));

    // Deleting through the view removes it from both hives.
    EXPECT_EQ(DeleteValue(both.handle(), u"x"), ERROR_SUCCESS);
    // Had only the user's copy been deleted, the machine's value would now show through.
    EXPECT_FALSE(ReadString(HKEY_CLASSES_ROOT, u"Both", u"x"));
    EXPECT_EQ(DeleteTree(HKEY_CLASSES_ROOT, u"both"), ERROR_SUCCESS);
    EXPECT_FALSE(Key::Open(HKEY_LOCAL_MACHINE, u"Software\\Classes\\Both"));
    EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, u"Software\\Classes\\Both"));
    Value gone;
    // The handle was opened through the view before the deletion; with the key gone from both
    // hives it reports that instead of a missing value.
    EXPECT_EQ(QueryValue(both.handle(), u"y", gone), ERROR_KEY_DELETED);
}

TEST(Registry, DeletingKeysAndHandlesToDeletedKeys) {
    CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Tree\\Leaf\\Deeper");
    // A key with subkeys cannot be removed by the plain delete, and a hive's root, reached by the
    // empty path below, cannot be removed at all.
    EXPECT_EQ(DeleteKey(HKEY_LOCAL_MACHINE, u"Software\\Tree"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeleteKey(HKEY_LOCAL_MACHINE, u"Software\\Tree\\Leaf\\Deeper"), ERROR_SUCCESS);
    EXPECT_EQ(DeleteKey(HKEY_LOCAL_MACHINE, u"Software\\Tree\\Leaf\\Deeper"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(DeleteKey(HKEY_LOCAL_MACHINE, u""), ERROR_ACCESS_DENIED);
    // Gives the tree two levels again, so the deletion below has to go down through them. The
    // parent key must stay.
    CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Tree\\Leaf\\Again");
    EXPECT_EQ(DeleteTree(HKEY_LOCAL_MACHINE, u"software\\tree"), ERROR_SUCCESS);
    EXPECT_FALSE(Key::Open(HKEY_LOCAL_MACHINE, u"Software\\Tree"));
    EXPECT_TRUE(Key::Open(HKEY_LOCAL_MACHINE, u"Software"));

    // A key removed by another process: the handles this one holds on it report it.
    Key held = CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Held");
    ASSERT_EQ(SetValue(held.handle(), u"v", DwordValue(1)), ERROR_SUCCESS);
    // The child's return value comes back through `Wait`, which also makes sure that the deletion
    // is done before the handle is tried.
    ChildProcess remover([] { return DeleteTree(HKEY_LOCAL_MACHINE, u"Software\\Held"); });
    ASSERT_EQ(remover.Wait(), ERROR_SUCCESS);
    Value v;
    std::u16string name;
    LSTATUS error = ERROR_SUCCESS;
    EXPECT_EQ(QueryValue(held.handle(), u"v", v), ERROR_KEY_DELETED);
    EXPECT_EQ(SetValue(held.handle(), u"v", DwordValue(2)), ERROR_KEY_DELETED);
    EXPECT_EQ(EnumValue(held.handle(), 0, 256, name), ERROR_KEY_DELETED);
    // A handle to a deleted key must not bring the key back by creating something beneath it.
    EXPECT_FALSE(Key::Create(held.handle(), u"Sub", &error));
    EXPECT_EQ(error, ERROR_KEY_DELETED);
    EXPECT_FALSE(Key::Open(HKEY_LOCAL_MACHINE, u"Software\\Held"));

    // Ownership passes to the test, so it can close the handle twice without the destructor
    // closing it as well.
    const HKEY raw = held.release();
    EXPECT_EQ(CloseKey(raw), ERROR_SUCCESS);
    EXPECT_EQ(CloseKey(raw), ERROR_INVALID_HANDLE);
    EXPECT_EQ(QueryValue(raw, u"v", v), ERROR_INVALID_HANDLE);
    // The predefined roots are not opened by anyone, so closing one succeeds and changes nothing.
    EXPECT_EQ(CloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST(Registry, ACorruptedHiveIsReportedAndLeftAsItIs) {
    const std::string good = "VOCALINE REGISTRY HIVE 1\n[Software]\n\"v\"=dword:00000001\n";
    // Each entry breaks one rule of the format, with the rest kept valid where possible, so a
    // parser that overlooks that rule fails on its own line. The names v and V count as the same
    // value because names match without case.
    const std::string corruptions[] = {
        "",                                                            // emptied
        "\"v\"=dword:00000001\n",                                      // no first line
        "VOCALINE REGISTRY HIVE 1\n\"v\"=dword:00000001\n",            // value outside a key
        "VOCALINE REGISTRY HIVE 1\n[Software\n",                       // header cut off
        "VOCALINE REGISTRY HIVE 1\n[Software\\\\x]\n",                 // empty key name
        "VOCALINE REGISTRY HIVE 1\n[Software]\n\"v\"=dword:0001\n",    // short number
        "VOCALINE REGISTRY HIVE 1\n[Software]\n\"v\"=hex:0g\n",        // bad byte
        "VOCALINE REGISTRY HIVE 1\n[Software]\n\"v\"=sz:\"a\\qb\"\n",  // unknown escape
        "VOCALINE REGISTRY HIVE 1\n[Software]\n\"v\"=sz:\"open\n",     // unterminated text
        "VOCALINE REGISTRY HIVE 1\n[Software]\n\"v\"=float:1\n",       // unknown type
        "VOCALINE REGISTRY HIVE 1\n[Software]\n\"v\"=sz:\"a\"\n\"V\"=sz:\"b\"\n",  // value twice
        "VOCALINE REGISTRY HIVE 1\n[Software]\n\"v\"=sz:\"\xC3\x28\"\n",           // not UTF-8
    };
    ASSERT_EQ(files::WriteAll(HiveFile("HKLM"), good), ERROR_SUCCESS);
    // Shows that the undamaged text is accepted, so the failures in the loop come from the damage
    // alone.
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"Software", u"v"), 1u);
    for (const auto& bad : corruptions) {
        ASSERT_EQ(files::WriteAll(HiveFile("HKLM"), bad), ERROR_SUCCESS);
        LSTATUS error = ERROR_SUCCESS;
        Value v;
        std::u16string name;
        EXPECT_FALSE(Key::Open(HKEY_LOCAL_MACHINE, u"Software", &error));
        EXPECT_EQ(error, ERROR_BADDB) << bad;
        EXPECT_FALSE(Key::Create(HKEY_LOCAL_MACHINE, u"Other", &error));
        EXPECT_EQ(error, ERROR_BADDB) << bad;
        // Writing calls have to fail too: saving over a hive that could not be parsed would
        // destroy what a person might still rescue.
        EXPECT_EQ(SetValue(HKEY_LOCAL_MACHINE, u"w", DwordValue(2)), ERROR_BADDB) << bad;
        EXPECT_EQ(EnumKey(HKEY_LOCAL_MACHINE, 0, 256, name), ERROR_BADDB) << bad;
        EXPECT_EQ(DeleteTree(HKEY_LOCAL_MACHINE, u"Software"), ERROR_BADDB) << bad;
        EXPECT_EQ(QueryValue(HKEY_CLASSES_ROOT, u"", v), ERROR_BADDB) << bad;  // half of the view
        // The bytes are compared after all the calls above, so none of them may have replaced the
        // damaged file with an empty hive.
        EXPECT_EQ(files::ReadAll(HiveFile("HKLM")), bad);
    }
    EXPECT_EQ(WriteDword(HKEY_CURRENT_USER, u"Software", u"v", 3),
              ERROR_SUCCESS);                                           // the other hive works
    ASSERT_EQ(files::WriteAll(HiveFile("HKLM"), good), ERROR_SUCCESS);  // mended by hand
    // The error is not kept: once the file is good again, the same process reads it without a
    // restart.
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"Software", u"v"), 1u);
}

TEST(Registry, AFailedWriteLeavesTheHiveWhole) {
    ASSERT_EQ(WriteDword(HKEY_CURRENT_USER, u"Software\\A", u"v", 1), ERROR_SUCCESS);
    // The snapshot is taken after the first write, so that the file exists and has content to
    // lose.
    const auto before = files::ReadAll(HiveFile("HKCU"));
    ASSERT_EQ(files::SetReadOnly(HiveFile("HKCU"), true), ERROR_SUCCESS);
    EXPECT_NE(WriteDword(HKEY_CURRENT_USER, u"Software\\A", u"v", 2), ERROR_SUCCESS);
    // The first refused write changes an existing value, this one would also have to create a key;
    // neither may leave a part behind.
    EXPECT_NE(WriteDword(HKEY_CURRENT_USER, u"Software\\B", u"v", 2), ERROR_SUCCESS);
    EXPECT_EQ(files::ReadAll(HiveFile("HKCU")), before);
    // Reads after the failure must give the old value and no new key, so the refused change may
    // not linger in memory either.
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"Software\\A", u"v"), 1u);
    EXPECT_FALSE(Key::Open(HKEY_CURRENT_USER, u"Software\\B"));
    ASSERT_EQ(files::SetReadOnly(HiveFile("HKCU"), false), ERROR_SUCCESS);
    // The same write succeeds as soon as the file can be written, so the failure left nothing
    // blocked.
    EXPECT_EQ(WriteDword(HKEY_CURRENT_USER, u"Software\\A", u"v", 2), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(HKEY_CURRENT_USER, u"Software\\A", u"v"), 2u);
}

// The stamp a cache of registry data is kept under: the same while nothing changes, another after
// a change made by this process or by another one, whichever hive it touched.
TEST(Registry, TheChangeStampMovesWithEveryChangeOfEitherHive) {
    ASSERT_EQ(WriteDword(HKEY_LOCAL_MACHINE, u"Software\\Stamped", u"v", 1), ERROR_SUCCESS);
    const ChangeStamp first = CurrentChangeStamp();
    // Reading between the two stamps shows that a lookup alone does not move the stamp; otherwise
    // a cache would be dropped by its own reads.
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"Software\\Stamped", u"v"), 1u);
    EXPECT_EQ(CurrentChangeStamp(), first);

    ASSERT_EQ(WriteDword(HKEY_LOCAL_MACHINE, u"Software\\Stamped", u"v", 2), ERROR_SUCCESS);
    const ChangeStamp second = CurrentChangeStamp();
    EXPECT_NE(second, first);
    // The child writes to the user's hive while the earlier changes went to the machine's, so one
    // stamp has to cover both files.
    ChildProcess writer(
        [] { return WriteDword(HKEY_CURRENT_USER, u"Software\\Stamped", u"v", 3); });
    ASSERT_EQ(writer.Wait(), ERROR_SUCCESS);
    const ChangeStamp third = CurrentChangeStamp();
    EXPECT_NE(third, second);

    // A child that takes the stamp itself after its change leaves the change for this process
    // to see too.
    ChildProcess stamping([] {
        const LSTATUS written = WriteDword(HKEY_LOCAL_MACHINE, u"Software\\Stamped", u"v", 4);
        // The result is dropped on purpose: taking the stamp in the child must not use up the
        // change, so that the parent still sees a new one.
        CurrentChangeStamp();
        return written;
    });
    ASSERT_EQ(stamping.Wait(), ERROR_SUCCESS);
    const ChangeStamp fourth = CurrentChangeStamp();
    EXPECT_NE(fourth, third);

    // The whole folder made anew by hand, its hive files of other inodes.
    const auto folder = vl::win::Machine::RegistryFolder();
    // The old folder is moved aside, not deleted, and the next write has to make the folder and
    // its hive file again.
    std::filesystem::rename(folder, folder.parent_path() / "old-registry");
    ASSERT_EQ(WriteDword(HKEY_LOCAL_MACHINE, u"Software\\Stamped", u"v", 5), ERROR_SUCCESS);
    EXPECT_NE(CurrentChangeStamp(), fourth);
    // Two calls in a row agree, so the stamp settles even right after the folder was replaced.
    EXPECT_EQ(CurrentChangeStamp(), CurrentChangeStamp());
}

TEST(Registry, ManyValuesAreWrittenAsOneChange) {
    // Paths are relative to the root passed to the call, and missing keys on the way are created.
    // The first and last entries name the same value, so the order in the list decides the result.
    const std::vector<ValueWrite> writes = {
        {u"Software\\Batch\\A", u"", StringValue(u"first")},
        {u"Software\\Batch\\A\\Below", u"Name", StringValue(u"second")},
        {u"Software\\Batch\\B", u"Number", DwordValue(7)},
        {u"Software\\Batch\\A", u"", StringValue(u"again")},  // the later write wins
    };
    ASSERT_EQ(WriteValues(HKEY_LOCAL_MACHINE, writes), ERROR_SUCCESS);
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Batch\\A", u""), u"again");
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Batch\\A\\Below", u"Name"), u"second");
    EXPECT_EQ(ReadDword(HKEY_LOCAL_MACHINE, u"Software\\Batch\\B", u"Number"), 7u);
    ReloadFromDisk("HKLM");  // what was written is in the file
    EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Batch\\A\\Below", u"Name"), u"second");

    // The same values again change nothing: the file is not written.
    const ChangeStamp before = CurrentChangeStamp();
    // On the way through the batch the default value of A becomes "first" and then "again", yet
    // the stamp stays the same: what counts is the result of the whole batch, not its single
    // steps.
    ASSERT_EQ(WriteValues(HKEY_LOCAL_MACHINE, writes), ERROR_SUCCESS);
    EXPECT_EQ(CurrentChangeStamp(), before);

    // The root passed in chooses the hive, so the same path must not appear in the other one.
    ASSERT_EQ(WriteValues(HKEY_CURRENT_USER, {{u"Software\\Mine", u"V", StringValue(u"u")}}),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadString(HKEY_CURRENT_USER, u"Software\\Mine", u"V"), u"u");
    EXPECT_FALSE(ReadString(HKEY_LOCAL_MACHINE, u"Software\\Mine", u"V"));
    const Key key = CreateKey(HKEY_LOCAL_MACHINE, u"Software\\Batch");
    // Only the root of one hive is accepted. A handle to a subkey is refused, and so is the
    // classes view, which spans two hives.
    EXPECT_EQ(WriteValues(key.handle(), writes), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WriteValues(HKEY_CLASSES_ROOT, writes), ERROR_INVALID_HANDLE);
}

TEST(Registry, ConcurrentProcessesLoseNoWrite) {
    constexpr int kWrites = 150;
    // Creates the key before the children start, so the reading loop below can open it from its
    // first round on. This value is also the extra one in the final count.
    ASSERT_EQ(WriteDword(HKEY_LOCAL_MACHINE, u"Software\\Shared", u"start", 0), ERROR_SUCCESS);
    // Holds both children back until both exist, so that their writes overlap instead of running
    // one after the other.
    vl::testing::PipeSignal go;
    auto writer = [&go](const char* prefix) {
        return [&go, prefix] {
            // The exit codes tell the failures apart: 90 means the start signal did not come, 91
            // that a write was refused.
            if (go.WaitFor() < 0) return 90;
            for (int i = 0; i < kWrites; ++i) {
                const auto name = U16(prefix + std::to_string(i));
                if (WriteDword(HKEY_LOCAL_MACHINE, u"Software\\Shared", name, std::uint32_t(i)) !=
                    ERROR_SUCCESS)
                    return 91;
            }
            return 0;
        };
    };
    ChildProcess a(writer("a")), b(writer("b"));
    // One signal for each child; with a single one the other would be left waiting.
    go.Notify();
    go.Notify();
    // Meanwhile this process reads: it must never meet a half-written file.
    int reads = 0;
    // A wait of zero time only polls, and -1000 stands for a child that is still running. The loop
    // goes on until both have ended.
    while (a.Wait(0) == -1000 || b.Wait(0) == -1000) {
        const Key key = Key::Open(HKEY_LOCAL_MACHINE, u"Software\\Shared");
        ASSERT_TRUE(key);
        std::u16string name;
        LSTATUS status = ERROR_SUCCESS;
        // The number of values grows while this runs, so no count is checked here; the list just
        // has to end in the regular way and not with an error such as a damaged hive.
        for (std::uint32_t i = 0; status == ERROR_SUCCESS; ++i)
            status = EnumValue(key.handle(), i, 256, name);
        ASSERT_EQ(status, ERROR_NO_MORE_ITEMS);
        ++reads;
    }
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
    const Key key = Key::Open(HKEY_LOCAL_MACHINE, u"Software\\Shared");
    // Two writers with 150 values each and the starting value make 301. If two processes had read
    // the same state and saved one after the other, some names would be missing.
    EXPECT_EQ(Names(key.handle(), Listing::Values).size(), 2u * kWrites + 1);
    for (int i = 0; i < kWrites; ++i) {
        // The empty path reads from the opened key itself.
        EXPECT_EQ(ReadDword(key.handle(), u"", U16("a" + std::to_string(i))), std::uint32_t(i));
        EXPECT_EQ(ReadDword(key.handle(), u"", U16("b" + std::to_string(i))), std::uint32_t(i));
    }
    // Without at least one read during the writes the loop would have tested nothing.
    EXPECT_GT(reads, 0);
}

}  // namespace
