// What the settings classes share: a table that ties each key of a settings file to a member of
// the class, the conversion of the text read into the member's type, and the whole-file writer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/vb/convert.h"
#include "settings/Config/clsINI.h"

namespace vl::config {

// The caption of the library's message boxes (its application title).
inline constexpr std::u16string_view kAppTitle = u"Config";

template <class Owner>
using MemberOf = std::variant<std::u16string Owner::*, std::int32_t Owner::*, std::int16_t Owner::*,
                              bool Owner::*>;

template <class Owner>
struct Setting {
    std::u16string_view key;
    MemberOf<Owner> member;
};

// "\name" appended to a data folder.
std::u16string FileIn(std::u16string_view folder, std::u16string_view name);

// Stores a value read by clsINI in the member, converted to the member's type: text as it is,
// yes/no by CBool, numbers by CInt/CLng. A failed read stands for the integer 0. Raises error 13
// (type mismatch) or 6 (overflow) when the text does not convert; the member then keeps its value.
template <class Owner>
void Store(Owner& owner, const MemberOf<Owner>& member, const std::optional<std::u16string>& read) {
    const std::u16string value = read.value_or(u"0");
    std::visit(
        [&](auto pointer) {
            using T = std::remove_reference_t<decltype(owner.*pointer)>;
            if constexpr (std::is_same_v<T, std::u16string>)
                owner.*pointer = value;
            else if constexpr (std::is_same_v<T, bool>)
                owner.*pointer = vb::CBool(value);
            else if constexpr (std::is_same_v<T, std::int16_t>)
                owner.*pointer = vb::CInt(value);
            else
                owner.*pointer = vb::CLng(value);
        },
        member);
}

// Reads one setting through the reader (whose file and section are set) into its member.
template <class Owner>
void ReadSetting(clsINI& reader, Owner& owner, const Setting<Owner>& setting) {
    reader.Key(setting.key);
    Store(owner, setting.member, reader.ReadINISettings());
}

// The member as its file holds it: "True"/"False", decimal numbers, text as it is.
template <class Owner>
std::u16string TextOf(const Owner& owner, const MemberOf<Owner>& member) {
    return std::visit(
        [&](auto pointer) -> std::u16string {
            const auto& value = owner.*pointer;
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::u16string>)
                return value;
            else if constexpr (std::is_same_v<T, bool>)
                return vb::CStr(value);
            else
                return vb::CStr(std::int64_t(value));
        },
        member);
}

// Re-creates a settings file: "[section]", then "key=value" for each setting in the order
// given, CR LF after each line, ANSI. The file is replaced only once the new one is whole; a
// failure raises the runtime's file error (76 path not found, 70 permission denied, ...).
void WriteSettingsFile(std::u16string_view path, std::u16string_view section,
                       const std::vector<std::u16string>& lines);

template <class Owner>
void WriteSettings(std::u16string_view path, std::u16string_view section, const Owner& owner,
                   std::span<const Setting<Owner>> settings) {
    std::vector<std::u16string> lines;
    for (const auto& s : settings)
        lines.push_back(std::u16string(s.key) + u"=" + TextOf(owner, s.member));
    WriteSettingsFile(path, section, lines);
}

}  // namespace vl::config
