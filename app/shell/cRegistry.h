// cRegistry: one registry value, read, written and deleted through the registry's ANSI calls.
// The caller sets ClassKey, SectionKey and ValueKey, then reads or assigns Value or calls
// DeleteValue. Text crosses the registry in the ANSI code page (Windows-1252).
//
// What each call promises:
//   - Value (get) never fails: a key or value that cannot be read gives Default (Empty unless the
//     caller set it) and leaves ValueType alone. A value that is read sets ValueType to its type
//     and comes back as: text for REG_SZ and REG_MULTI_SZ (the data's first size - 1 characters,
//     so the strings of a multi-string stay separated by NULs; a value stored with no bytes at all
//     reads as empty text), expanded text for REG_EXPAND_SZ, a 32-bit number for REG_DWORD and
//     REG_DWORD_BIG_ENDIAN (whose four bytes are taken most significant first), and an array of
//     bytes from index 0 for every other type.
//   - Value (let) writes by ValueType: 1 and 2 as text (REG_EXPAND_SZ when the text holds a "%"
//     and another one at least two characters further on, else REG_SZ, whichever of the two was
//     asked for); 3 an array of bytes as REG_BINARY (any other value: error 26001 without a
//     description); 4 and 5 a 32-bit or 16-bit number as a little-endian REG_DWORD, even for 5,
//     and any other kind of value writes nothing and is no error; any other type is a failed
//     write. It raises error 26001 when the key cannot be opened or made, and 0x800469A9 when the
//     value cannot be written, each with the source "VLspeak4.cRegistry" and the description
//     "Failed to set registry value Key: '<ClassKey as a signed number>',Section: '<SectionKey>',
//     Key: '<ValueKey>' to value: '<the value>'" (no blank after the two commas).
//   - DeleteValue answers False when the key cannot be opened or the value cannot be deleted (a
//     missing value included) and raises nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/win/registry.h"

namespace vl::app {

class cRegistry {
public:
    // The error numbers of a failed write.
    static constexpr std::int32_t kKeyNotOpened = 26001;
    static constexpr std::int32_t kValueNotWritten = std::int32_t(0x800469A9u);

    bool DeleteValue();

    com::Variant Value();
    void Value(const com::Variant& value);

    std::int32_t ValueType() const { return valueType_; }
    void ValueType(std::int32_t type) { valueType_ = type; }
    win::registry::HKEY ClassKey() const { return classKey_; }
    void ClassKey(win::registry::HKEY key) { classKey_ = key; }
    const std::u16string& SectionKey() const { return sectionKey_; }
    void SectionKey(std::u16string_view path) { sectionKey_ = path; }
    const std::u16string& ValueKey() const { return valueKey_; }
    void ValueKey(std::u16string_view name) { valueKey_ = name; }
    const com::Variant& Default() const { return default_; }
    void Default(const com::Variant& value) { default_ = value; }

    // Writes the text into HKEY_CLASSES_ROOT, then into HKEY_LOCAL_MACHINE under
    // "SOFTWARE\Classes\" + SectionKey; ClassKey stays HKEY_LOCAL_MACHINE afterwards.
    void WriteClassesValue(std::u16string_view text);

private:
    [[noreturn]] void RaiseWriteError(std::int32_t number, const com::Variant& value) const;

    win::registry::HKEY classKey_ = 0;
    std::u16string sectionKey_;
    std::u16string valueKey_;
    com::Variant lastWritten_;
    std::int32_t valueType_ = 0;
    com::Variant default_;
};

}  // namespace vl::app
