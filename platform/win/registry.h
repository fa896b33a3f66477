// The registry: keys and values of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, each stored as one
// file in the machine root (registry/HKLM, registry/HKCU), rewritten whole and atomically under a
// lock, so concurrent processes share it safely. HKEY_CLASSES_ROOT is the merged view of
// HKCU\Software\Classes over HKLM\Software\Classes, as on the platform.
//
// Key and value names match without regard to letter case and keep the case they were created
// with. Text values are held as UTF-16 (with their terminating NUL, REG_MULTI_SZ with the double
// NUL); the "A" helpers convert through the ANSI code page as the platform's ANSI calls do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"

namespace vl::win::registry {

// Handles are numbers, as the callers keep them: the predefined roots, or an opened key.
using HKEY = std::uint32_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

enum ValueType : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_DWORD_BIG_ENDIAN = 5,
    REG_MULTI_SZ = 7,
};

struct Value {
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> bytes;  // as stored: text in UTF-16LE with its NUL(s)
};

// An open key; closes itself. Empty (false) when opening failed.
class Key {
public:
    Key() = default;
    ~Key();
    Key(Key&& other) noexcept;
    Key& operator=(Key&& other) noexcept;
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    static Key Open(HKEY parent, std::u16string_view path, LSTATUS* error = nullptr);
    // Opens the key, creating every missing level; *created tells whether the last level is new.
    static Key Create(HKEY parent, std::u16string_view path, LSTATUS* error = nullptr,
                      bool* created = nullptr);

    explicit operator bool() const { return handle_ != 0; }
    HKEY handle() const { return handle_; }
    HKEY release();  // the caller closes it with CloseKey

private:
    explicit Key(HKEY h) : handle_(h) {}
    HKEY handle_ = 0;
};

LSTATUS CloseKey(HKEY key);

// Values of an open (or predefined) key. The empty name is the key's default value.
LSTATUS QueryValue(HKEY key, std::u16string_view name, Value& out);
// The platform's sized read: `bufferSize` bytes are available; a longer value gives
// ERROR_MORE_DATA (with out.type set and `needed` = its size) and no data.
LSTATUS QueryValueSized(HKEY key, std::u16string_view name, std::size_t bufferSize, Value& out,
                        std::size_t& needed);
LSTATUS SetValue(HKEY key, std::u16string_view name, const Value& value);
LSTATUS DeleteValue(HKEY key, std::u16string_view name);

// Removes a key without subkeys (ERROR_ACCESS_DENIED when it has some); DeleteTree removes all.
LSTATUS DeleteKey(HKEY parent, std::u16string_view path);
LSTATUS DeleteTree(HKEY parent, std::u16string_view path);

// Enumeration by index (0, 1, ...) in name order, ERROR_NO_MORE_ITEMS past the end. A name that
// does not fit `nameBufferChars` characters with its NUL gives ERROR_MORE_DATA for that index
// only; the next index still works.
LSTATUS EnumKey(HKEY key, std::uint32_t index, std::size_t nameBufferChars, std::u16string& name);
LSTATUS EnumValue(HKEY key, std::uint32_t index, std::size_t nameBufferChars, std::u16string& name,
                  Value* value = nullptr);

// Typed helpers over the above.
Value StringValue(std::u16string_view text, std::uint32_t type = REG_SZ);
Value DwordValue(std::uint32_t number);
std::optional<std::u16string> ReadString(HKEY root, std::u16string_view path, std::u16string_view name);
std::optional<std::uint32_t> ReadDword(HKEY root, std::u16string_view path, std::u16string_view name);
LSTATUS WriteString(HKEY root, std::u16string_view path, std::u16string_view name,
                    std::u16string_view text, std::uint32_t type = REG_SZ);
LSTATUS WriteDword(HKEY root, std::u16string_view path, std::u16string_view name, std::uint32_t number);

// A text value's data as the ANSI calls see it: Windows-1252 bytes with the NUL(s).
std::vector<std::uint8_t> AnsiData(const Value& value);
Value FromAnsiData(std::uint32_t type, const std::vector<std::uint8_t>& ansiBytes);

}  // namespace vl::win::registry
