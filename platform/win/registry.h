// The registry: keys and values of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, each stored as one
// file in the machine root (registry/HKLM, registry/HKCU), rewritten whole and atomically under a
// lock, so concurrent processes share it safely. A hive file that is not well formed is never
// emptied or overwritten: every call on that hive answers ERROR_BADDB until it is mended.
//
// HKEY_CLASSES_ROOT is the merged view of HKCU\Software\Classes over HKLM\Software\Classes, as on
// the platform:
//   - reads take a value from the HKCU key when it has it, else from the HKLM key; enumeration
//     lists the union of both, each name once;
//   - a new key goes to HKLM, unless the nearest existing key above it exists only under HKCU;
//   - values are written to the HKCU key when it exists, else to the HKLM key;
//   - deleting a value or a key removes it from both, so that it is gone from the view.
//
// Key and value names match without regard to letter case and keep the case they were created
// with. Text values are held as UTF-16 (with their terminating NUL, REG_MULTI_SZ with the double
// NUL); the "A" helpers convert through the ANSI code page as the platform's ANSI calls do.
//
// Hive files are UTF-8 text, meant to be read (and mended) by people:
//
//   VOCALINE REGISTRY HIVE 1
//
//   [Software\Quillon Systems\SpeechPlugins1]
//   ""=sz:"the key's default value"
//   "Sapi5"=sz:"{5f1c0a2e-...}"
//
// The first line identifies the format. Then each key has a header line with its path from the
// hive's root ("[]" is the root itself), followed by its values, one a line: a quoted name, "=",
// a type and the data. Keys come parents first, subkeys in name order, values in the order they
// were written (the file's order is the enumeration's); blank lines and lines starting with ";"
// are ignored. Data forms, each giving back exactly the stored bytes:
//   sz:"text"  expand_sz:"text"   UTF-16 text followed by one NUL
//   multi_sz:"a","b"              each string with its NUL, then one more NUL ("multi_sz:" = NUL)
//   dword:12345678                four bytes, low byte first (the number in hex)
//   dword_be:12345678             four bytes in the order written
//   hex:01,ff                     REG_BINARY bytes
//   hex(N):01,ff                  bytes of type N (decimal), for any type or data that has no
//                                 form above (a text without its NUL, a 3-byte REG_DWORD, ...)
// In quoted text "\\" stands for a backslash, "\"" for a quote and "\uXXXX" for any UTF-16 code
// unit; controls, DEL and unpaired surrogates are always written that way. In header paths "\"
// separates keys and "%XXXX" stands for a code unit (used for "%" itself, controls, DEL and
// unpaired surrogates).
#pragma once

#include <array>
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
    friend bool operator==(const Value&, const Value&) = default;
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

    // Errors: ERROR_FILE_NOT_FOUND (no such key), ERROR_INVALID_HANDLE, ERROR_KEY_DELETED (the
    // parent was deleted since it was opened), ERROR_BADDB. An empty path opens the parent again.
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

// Removes a key without subkeys (ERROR_ACCESS_DENIED when it has some); DeleteTree removes it with
// everything below it. An empty path names the parent key itself; a predefined root is never
// removed (ERROR_ACCESS_DENIED). Handles still open on a removed key answer ERROR_KEY_DELETED.
LSTATUS DeleteKey(HKEY parent, std::u16string_view path);
LSTATUS DeleteTree(HKEY parent, std::u16string_view path);

// Enumeration by index (0, 1, ...), ERROR_NO_MORE_ITEMS past the end: subkeys in name order,
// values in the order they were written, as the platform lists them (a value written again keeps
// its place; one deleted and written again comes last). In the merged HKEY_CLASSES_ROOT view the
// HKCU key's values come first, then the HKLM key's that HKCU lacks. A name that
// does not fit `nameBufferChars` characters with its NUL gives ERROR_MORE_DATA for that index
// only (and no name); the next index still works. Likewise a value whose data is longer than
// `dataBufferBytes` gives ERROR_MORE_DATA with its name and type but no data.
constexpr std::size_t kUnlimited = SIZE_MAX;
LSTATUS EnumKey(HKEY key, std::uint32_t index, std::size_t nameBufferChars, std::u16string& name);
LSTATUS EnumValue(HKEY key, std::uint32_t index, std::size_t nameBufferChars, std::u16string& name,
                  Value* value = nullptr, std::size_t dataBufferBytes = kUnlimited);

// Typed helpers over the above.
Value StringValue(std::u16string_view text, std::uint32_t type = REG_SZ);  // with its NUL
Value MultiStringValue(const std::vector<std::u16string>& strings);
Value DwordValue(std::uint32_t number);
// REG_SZ and REG_EXPAND_SZ text up to its first NUL (nothing expanded); REG_DWORD and
// REG_DWORD_BIG_ENDIAN numbers of four bytes. Anything else, or a missing key or value: nullopt.
std::optional<std::u16string> ReadString(HKEY root, std::u16string_view path,
                                         std::u16string_view name);
std::optional<std::uint32_t> ReadDword(HKEY root, std::u16string_view path,
                                       std::u16string_view name);
LSTATUS WriteString(HKEY root, std::u16string_view path, std::u16string_view name,
                    std::u16string_view text, std::uint32_t type = REG_SZ);
LSTATUS WriteDword(HKEY root, std::u16string_view path, std::u16string_view name,
                   std::uint32_t number);

// Many values written as one change of a hive (its file written once, not once a value, as an
// installation writing hundreds wants), each creating its key as WriteString does; values that
// hold the data already change nothing, and when none changes the file is not written. The roots
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER only (ERROR_INVALID_HANDLE for another handle).
struct ValueWrite {
    std::u16string path;  // below the root
    std::u16string name;
    Value value;
};
LSTATUS WriteValues(HKEY root, const std::vector<ValueWrite>& writes);

// A value that changes whenever the registry may have: every change, by this process or another,
// replaces a hive file whole, and the stamp holds each file's identity (inode, size, time) and the
// machine root. What a caller read under one stamp is still what the registry holds while the
// stamp it gets now is the same. Cheaper than any read: a watch on the registry folder answers
// whether anything changed since the last stamp, and only then are the hives stat'ed.
struct ChangeStamp {
    std::string root;
    std::array<std::uint64_t, 8> files{};
    bool operator==(const ChangeStamp&) const = default;
};
ChangeStamp CurrentChangeStamp();

// A text value's data as the ANSI calls see it: Windows-1252 bytes with the NUL(s).
std::vector<std::uint8_t> AnsiData(const Value& value);
Value FromAnsiData(std::uint32_t type, const std::vector<std::uint8_t>& ansiBytes);

}  // namespace vl::win::registry
