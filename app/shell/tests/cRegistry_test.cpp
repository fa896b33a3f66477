// cRegistry over the registry layer: what each type reads back as, what each write stores, and
// the errors of a failed write.
#include "app/shell/cRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/com/safearray.h"
#include "platform/vb/error.h"
#include "platform/vb/trap.h"
#include "platform/win/files.h"
#include "platform/win/machine.h"
#include "platform/win/paths.h"

namespace vl::app {
namespace {

namespace reg = win::registry;
constexpr std::u16string_view kSection = u"Software\\Vocaline Test";

// Sets only the root, section and value name. Type and default stay as a new object has them, so a
// test that depends on either must set it first.
cRegistry ValueUnderTest(reg::HKEY root = reg::HKEY_CURRENT_USER) {
    cRegistry value;
    value.ClassKey(root);
    value.SectionKey(kSection);
    value.ValueKey(u"Item");
    return value;
}

// Reads through the registry layer rather than cRegistry, so a write is judged independently of
// the class's own reading. A missing key or value leaves the result default-constructed, which the
// tests recognise by its REG_NONE type.
reg::Value Stored() {
    const auto key = reg::Key::Open(reg::HKEY_CURRENT_USER, kSection);
    reg::Value value;
    if (key) reg::QueryValue(key.handle(), u"Item", value);
    return value;
}

void Store(const reg::Value& value) {
    const auto key = reg::Key::Create(reg::HKEY_CURRENT_USER, kSection);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(reg::SetValue(key.handle(), u"Item", value), ERROR_SUCCESS);
}

com::Variant Bytes(const std::vector<std::uint8_t>& bytes) {
    auto array = com::SafeArray::Vector(VT_UI1, ULONG(bytes.size()));
    for (LONG i = 0; i < LONG(bytes.size()); ++i) {
        com::Variant element;
        element.vt = VT_UI1;
        element.bVal = bytes[std::size_t(i)];
        array.Put(i, element);
    }
    return com::Variant(std::move(array));
}

// The variant must hold a byte array, so callers check its type first. The upper bound is
// inclusive: three bytes starting at 0 run from 0 to 2.
std::vector<std::uint8_t> BytesIn(const com::Variant& value) {
    std::vector<std::uint8_t> bytes;
    const auto array = com::SafeArray::CopyOf(value.parray);
    for (LONG i = array.LowerBound(); i <= array.UpperBound(); ++i) {
        com::Variant element;
        array.Get(i, element);
        bytes.push_back(element.bVal);
    }
    return bytes;
}

// If the write raises nothing, the handler never runs and a default ErrorInfo comes back, so
// callers have to check the number.
vb::ErrorInfo ErrorOf(cRegistry& value, const com::Variant& written) {
    vb::ErrorInfo error;
    vb::OnErrorGoTo([&] { value.Value(written); }, [&](const vb::ErrorInfo& e) { error = e; });
    return error;
}

TEST(cRegistry, ReadsEachTypeAsTheCallerExpects) {
    // The expandable case resolves this variable from the process environment, so it must be set
    // before the reads and is removed after them.
    setenv("VL_REGISTRY_TEST_FOLDER", "C:\\Data", 1);
    // The multi-string case gives its length of 5 (a, NUL, b, c, NUL) because a plain literal
    // would end at the first NUL.
    struct ReadCase {
        reg::Value stored;
        com::Variant expected;
        const char* why;
    } cases[] = {
        {reg::StringValue(u"caf\u00e9"), com::Variant(u"caf\u00e9"), "text through the code page"},
        {{reg::REG_SZ, {}}, com::Variant(u""), "a text stored with no bytes reads as empty"},
        {reg::MultiStringValue({u"a", u"bc"}), com::Variant(std::u16string(u"a\0bc\0", 5)),
         "the strings of a multi-string stay separated by NULs"},
        {reg::StringValue(u"%VL_REGISTRY_TEST_FOLDER%\\x", reg::REG_EXPAND_SZ),
         com::Variant(u"C:\\Data\\x"), "an expandable text is expanded"},
        {reg::DwordValue(0x01020304), com::Variant::I4(0x01020304), "a number, low byte first"},
        {{reg::REG_DWORD_BIG_ENDIAN, {0x12, 0x34, 0x56, 0x78}},
         com::Variant::I4(0x12345678),
         "a big-endian number, high byte first"},
    };
    for (const auto& c : cases) {
        Store(c.stored);
        auto value = ValueUnderTest();
        const auto read = value.Value();
        // The types are compared as well as the texts, since the number 42 and the text "42" have
        // the same ToString().
        EXPECT_EQ(read.type(), c.expected.type()) << c.why;
        EXPECT_EQ(read.ToString(), c.expected.ToString()) << c.why;
        // Asked only after Value(), because it is the read that sets the type. An expanded text
        // still reports REG_EXPAND_SZ, and a big-endian number keeps its own type.
        EXPECT_EQ(value.ValueType(), std::int32_t(c.stored.type)) << c.why;
    }
    unsetenv("VL_REGISTRY_TEST_FOLDER");

    Store({reg::REG_BINARY, {0, 7, 255}});
    auto binary = ValueUnderTest();
    const auto read = binary.Value();
    // Must stop the test on a mismatch: the lines below use parray, which is meaningful only in an
    // array variant.
    ASSERT_EQ(read.type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(com::SafeArray::CopyOf(read.parray).LowerBound(), 0);
    EXPECT_EQ(BytesIn(read), (std::vector<std::uint8_t>{0, 7, 255}));
}

TEST(cRegistry, AValueThatCannotBeReadGivesTheDefaultAndKeepsTheType) {
    auto value = ValueUnderTest();
    // A type set beforehand shows that a failed read leaves it alone, where a successful one would
    // replace it.
    value.ValueType(3);
    value.Default(com::Variant(u"fallback"));
    EXPECT_EQ(value.Value().ToString(), u"fallback");
    EXPECT_EQ(value.ValueType(), 3);
    // Creates the key, so the next read fails on the value name alone; the first read had no key
    // at all.
    Store(reg::StringValue(u"present"));
    value.ValueKey(u"Other");
    EXPECT_EQ(value.Value().ToString(), u"fallback") << "a missing value in an existing key";
    EXPECT_EQ(value.ValueType(), 3);
    auto withoutDefault = ValueUnderTest();
    withoutDefault.ValueKey(u"Other");
    EXPECT_EQ(withoutDefault.Value().type(), VT_EMPTY) << "the default default is Empty";
}

TEST(cRegistry, WritesByTheTypeItIsGiven) {
    // The given type is not always the stored one. For texts the percent signs decide: %TEMP%
    // encloses a name and gives REG_EXPAND_SZ, while one sign, or two with nothing between them,
    // gives REG_SZ. The 16-bit -2 (0xFFFE) is sign-extended to 0xFFFFFFFE.
    struct WriteCase {
        std::int32_t valueType;
        com::Variant value;
        reg::Value stored;
        const char* why;
    } cases[] = {
        {1, com::Variant(u"%TEMP%\\x"), reg::StringValue(u"%TEMP%\\x", reg::REG_EXPAND_SZ),
         "an environment reference makes a plain text expandable"},
        {2, com::Variant(u"100% sure"), reg::StringValue(u"100% sure"),
         "a single percent sign makes an expandable text plain"},
        {2, com::Variant(u"a%%b"), reg::StringValue(u"a%%b"),
         "two adjacent signs refer to nothing"},
        {1, com::Variant(u"caf\u00e9"), reg::StringValue(u"caf\u00e9"), "text with its NUL"},
        {1, com::Variant::I4(42), reg::StringValue(u"42"), "a number written as text"},
        {4, com::Variant::I2(-2), reg::DwordValue(0xFFFFFFFE), "a 16-bit number as four bytes"},
        {4, com::Variant::I4(0x12345678), reg::DwordValue(0x12345678), "a 32-bit number"},
        {5, com::Variant::I4(0x12345678), reg::DwordValue(0x12345678),
         "a big-endian type is written as a little-endian REG_DWORD"},
        {3, Bytes({1, 2, 3}), {reg::REG_BINARY, {1, 2, 3}}, "bytes as REG_BINARY"},
    };
    for (const auto& c : cases) {
        // A new object for each case keeps the type set by one write from reaching the next.
        auto value = ValueUnderTest();
        value.ValueType(c.valueType);
        value.Value(c.value);
        EXPECT_EQ(Stored(), c.stored) << c.why;
    }
}

// The text "12" is not converted for a number type, although a number is converted for a text
// type.
TEST(cRegistry, ANumberTypeWithAnotherKindOfValueWritesNothingAndIsNoError) {
    auto value = ValueUnderTest();
    value.ValueType(4);
    EXPECT_NO_THROW(value.Value(com::Variant(u"12")));
    EXPECT_EQ(Stored().type, reg::REG_NONE);
}

TEST(cRegistry, FailedWritesRaiseTheirNumbersWithTheDescription) {
    auto binary = ValueUnderTest();
    binary.ValueType(3);
    const auto notBytes = ErrorOf(binary, com::Variant(u"text"));
    // The same number as for a key that could not be opened, further down; here only the
    // description tells the two apart.
    EXPECT_EQ(notBytes.number, cRegistry::kKeyNotOpened);
    EXPECT_EQ(notBytes.description, vb::DescriptionOf(26001)) << "no description of its own";

    auto unknown = ValueUnderTest();
    // 7 is REG_MULTI_SZ, a type the class reads but does not write.
    unknown.ValueType(7);
    const auto notWritten = ErrorOf(unknown, com::Variant(u"v"));
    // The literal is too large for a signed 32-bit integer, so it is cast to the negative number
    // that the error carries.
    EXPECT_EQ(notWritten.number, std::int32_t(0x800469A9u));
    EXPECT_EQ(notWritten.source, u"VLspeak4.cRegistry");
    // The root key appears as a signed number: HKEY_CURRENT_USER is 0x80000001, which is
    // -2147483647.
    EXPECT_EQ(notWritten.description,
              u"Failed to set registry value Key: '-2147483647',Section: 'Software\\Vocaline "
              u"Test',Key: 'Item' to value: 'v'");
    // Checked before the hive is spoiled, because after that Stored() could not open the key and
    // would give REG_NONE whatever had been written.
    EXPECT_EQ(Stored().type, reg::REG_NONE);

    // A hive that cannot be read fails the opening of the key.
    const auto hive = win::FromHostPath(win::Machine::RegistryFolder() / "HKCU");
    // Has to succeed, or the write below would find a usable hive and raise nothing.
    ASSERT_EQ(win::files::WriteAll(hive, "not a hive"), ERROR_SUCCESS);
    auto text = ValueUnderTest();
    text.ValueType(1);
    const auto notOpened = ErrorOf(text, com::Variant::I4(5));
    EXPECT_EQ(notOpened.number, cRegistry::kKeyNotOpened);
    EXPECT_EQ(notOpened.description,
              u"Failed to set registry value Key: '-2147483647',Section: 'Software\\Vocaline "
              u"Test',Key: 'Item' to value: '5'");
}

// Goes through three states in order: no key, a value present, and the value already deleted. Only
// the second answers true.
TEST(cRegistry, DeleteValueAnswersWhetherAValueWasDeleted) {
    auto value = ValueUnderTest();
    EXPECT_FALSE(value.DeleteValue()) << "no key";
    Store(reg::StringValue(u"x"));
    EXPECT_TRUE(value.DeleteValue());
    EXPECT_EQ(Stored().type, reg::REG_NONE);
    EXPECT_FALSE(value.DeleteValue()) << "a missing value, and nothing raised";
}

// No root is chosen beforehand, as the call picks its own. The section gets the SOFTWARE\Classes
// prefix under HKEY_LOCAL_MACHINE and is used as it stands under HKEY_CLASSES_ROOT.
TEST(cRegistry, WriteClassesValueWritesBothPlacesAndKeepsTheSection) {
    cRegistry value;
    value.SectionKey(u"VLTest.Class");
    value.ValueKey(u"");
    value.ValueType(1);
    value.WriteClassesValue(u"described");
    EXPECT_EQ(reg::ReadString(reg::HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\VLTest.Class", u""),
              u"described");
    EXPECT_EQ(reg::ReadString(reg::HKEY_CLASSES_ROOT, u"VLTest.Class", u""), u"described");
    // The prefix must not remain in the section, or a second call would add it again.
    EXPECT_EQ(value.SectionKey(), u"VLTest.Class");
    // Unlike the section, the root is left changed, so a caller that goes on to use another hive
    // must set ClassKey again.
    EXPECT_EQ(value.ClassKey(), reg::HKEY_LOCAL_MACHINE);
}

}  // namespace
}  // namespace vl::app
