// GUIDs: the identities of interfaces, classes and type libraries.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    // Compares the members in the order they are declared, so Data1 weighs most and the last byte
    // of Data4 least.
    friend constexpr auto operator<=>(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr GUID GUID_NULL{};

namespace vl::guid {

namespace detail {
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One parser for narrow and wide text. It gathers the 32 hex digits into 16 bytes in text order
// and then builds the fields by shifting, so the result does not depend on the machine's byte
// order.
template <typename Char>
constexpr std::optional<GUID> Parse(std::basic_string_view<Char> s) {
    // Only the braced form has 38 characters. Taking the braces off first lets one set of dash
    // positions serve both forms.
    if (s.size() == 38) {
        if (s.front() != Char('{') || s.back() != Char('}')) return std::nullopt;
        s = s.substr(1, 36);
    }
    if (s.size() != 36) return std::nullopt;
    std::uint8_t bytes[16]{};
    int nibble = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool dashPosition = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPosition) {
            if (s[i] != Char('-')) return std::nullopt;
            continue;
        }
        // Values above 127 are refused before the narrowing cast, which would otherwise cut U+0130
        // to 0x30 and read it as the digit 0.
        const int v = s[i] > 127 ? -1 : HexValue(static_cast<char>(s[i]));
        if (v < 0) return std::nullopt;
        // Two digits share a byte, the first as its high half: 7 and then E give 0x07 and then
        // 0x7E.
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] << 4 | v);
        ++nibble;
    }
    GUID g;
    g.Data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
              std::uint32_t(bytes[2]) << 8 | bytes[3];
    g.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    g.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = bytes[8 + i];
    return g;
}
}  // namespace detail

// "{7E4D939B-554A-4328-A704-350EDFF74C3D}" or the same without braces; any letter case.
constexpr std::optional<GUID> Parse(std::string_view s) {
    return detail::Parse(s);
}
constexpr std::optional<GUID> Parse(std::u16string_view s) {
    return detail::Parse(s);
}

// Upper-case, the platform's registry form; with or without the braces.
std::string Format(const GUID& g, bool braces = true);
std::u16string FormatWide(const GUID& g, bool braces = true);

}  // namespace vl::guid

// Compile-time GUID constants: constexpr IID IID_X = MakeGuid("....-....").
consteval GUID MakeGuid(std::string_view text) {
    auto g = vl::guid::Parse(text);
    // A throw reached during constant evaluation is a compile error, so a malformed literal stops
    // the build.
    if (!g) throw "malformed GUID literal";
    return *g;
}

template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept {
        // Folds in the same members that equality compares, so equal GUIDs hash alike, as the
        // unordered containers require. The multiplication before each xor makes the position of a
        // value count.
        std::uint64_t h = g.Data1;
        h = h * 1000003u ^ g.Data2;
        h = h * 1000003u ^ g.Data3;
        for (auto b : g.Data4)
            h = h * 1000003u ^ b;
        return static_cast<std::size_t>(h);
    }
};
