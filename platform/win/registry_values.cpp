/*
 * Builds typed registry values from strings and numbers, and reads them back with a check of their
 * type. The Read and Write helpers open or create the key for a single access, so callers pass a
 * root and a path rather than a handle. Text is held as UTF-16 bytes, which AnsiData and
 * FromAnsiData convert for callers that work in ANSI.
 */
#include <utility>

#include "platform/base/text.h"
#include "platform/win/registry.h"
#include "platform/win/registry_tree.h"

namespace vl::win::registry {
namespace {

// The types whose bytes are UTF-16 text; the ANSI conversions pass the others through untouched.
bool IsText(std::uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// A key that does not open and a value that cannot be queried both give nullopt, so the caller
// cannot tell them apart.
std::optional<Value> Read(HKEY root, std::u16string_view path, std::u16string_view name) {
    const Key key = Key::Open(root, path);
    Value value;
    if (!key || QueryValue(key.handle(), name, value) != ERROR_SUCCESS) return std::nullopt;
    return value;
}

LSTATUS Write(HKEY root, std::u16string_view path, std::u16string_view name, const Value& value) {
    LSTATUS error = ERROR_SUCCESS;
    const Key key = Key::Create(root, path, &error);
    return key ? SetValue(key.handle(), name, value) : error;
}

}  // namespace

// One unit follows the text, so "ab" takes 6 bytes.
Value StringValue(std::u16string_view text, std::uint32_t type) {
    Value v{type, {}};
    AppendUnitBytes(v.bytes, text);
    AppendUnitBytes(v.bytes, std::u16string_view(u"", 1));
    return v;
}

// One unit follows each string and one more ends the list: {"a", "b"} takes 10 bytes, an empty
// list 2.
Value MultiStringValue(const std::vector<std::u16string>& strings) {
    Value v{REG_MULTI_SZ, {}};
    for (const auto& s : strings) {
        AppendUnitBytes(v.bytes, s);
        AppendUnitBytes(v.bytes, std::u16string_view(u"", 1));
    }
    AppendUnitBytes(v.bytes, std::u16string_view(u"", 1));
    return v;
}

Value DwordValue(std::uint32_t number) {
    return Value{REG_DWORD,
                 {std::uint8_t(number), std::uint8_t(number >> 8), std::uint8_t(number >> 16),
                  std::uint8_t(number >> 24)}};
}

std::optional<std::u16string> ReadString(HKEY root, std::u16string_view path,
                                         std::u16string_view name) {
    const auto v = Read(root, path, name);
    if (!v || (v->type != REG_SZ && v->type != REG_EXPAND_SZ)) return std::nullopt;
    auto units = UnitsOfBytes(v->bytes);
    // Cuts at the first NUL. Without one, find gives npos and the size wins, so data stored
    // without a terminator is read whole.
    units.resize(std::min(units.size(), units.find(u'\0')));
    return units;
}

std::optional<std::uint32_t> ReadDword(HKEY root, std::u16string_view path,
                                       std::u16string_view name) {
    const auto v = Read(root, path, name);
    if (!v || v->bytes.size() != 4 || (v->type != REG_DWORD && v->type != REG_DWORD_BIG_ENDIAN))
        return std::nullopt;
    std::uint32_t n = 0;
    // Takes the most significant byte first: for REG_DWORD the bytes 04 03 02 01 are read from
    // index 3 down and give 0x01020304, while the big-endian type reads from index 0 up.
    for (int i = 0; i < 4; ++i)
        n = (n << 8) | v->bytes[v->type == REG_DWORD ? 3 - i : i];
    return n;
}

LSTATUS WriteString(HKEY root, std::u16string_view path, std::u16string_view name,
                    std::u16string_view text, std::uint32_t type) {
    return Write(root, path, name, StringValue(text, type));
}

LSTATUS WriteDword(HKEY root, std::u16string_view path, std::u16string_view name,
                   std::uint32_t number) {
    return Write(root, path, name, DwordValue(number));
}

std::vector<std::uint8_t> AnsiData(const Value& value) {
    if (!IsText(value.type)) return value.bytes;
    const std::string ansi = text::ToAnsi(UnitsOfBytes(value.bytes));
    return std::vector<std::uint8_t>(ansi.begin(), ansi.end());
}

// Adds no terminator of its own, unlike StringValue.
Value FromAnsiData(std::uint32_t type, const std::vector<std::uint8_t>& ansiBytes) {
    if (!IsText(type)) return Value{type, ansiBytes};
    Value v{type, {}};
    AppendUnitBytes(v.bytes, text::FromAnsi(std::string(ansiBytes.begin(), ansiBytes.end())));
    return v;
}

}  // namespace vl::win::registry
