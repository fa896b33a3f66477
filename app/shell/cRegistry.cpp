/*
 * Converts between registry data and variants for a value whose place and type are held in the
 * object. Each read, write or delete opens the key anew from those members, so no handle is kept
 * between calls. A successful read also stores the type it found, and the next write goes by that
 * type. A new object has type 0, which cannot be written, so a write needs a ValueType or a
 * successful read first.
 */
#include "app/shell/cRegistry.h"

#include <vector>

#include "app/shell/App.h"
#include "platform/base/text.h"
#include "platform/com/safearray.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/environment.h"

namespace vl::app {
namespace {

namespace reg = win::registry;

// The type must match exactly, so an array passed by reference does not count; the pointer test
// keeps a null array away from BytesOf.
bool IsByteArray(const com::Variant& value) {
    return value.type() == (VT_ARRAY | VT_UI1) && value.parray;
}

// Works on a copy of the array, which stays locked only while its bytes are read. If the lock
// fails, the result is empty, the same as for an array without elements.
std::vector<std::uint8_t> BytesOf(const com::Variant& value) {
    std::vector<std::uint8_t> bytes;
    const auto array = com::SafeArray::CopyOf(value.parray);
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array.get(), &data))) {
        const auto* first = static_cast<const std::uint8_t*>(data);
        bytes.assign(first, first + array.Count());
        SafeArrayUnaccessData(array.get());
    }
    return bytes;
}

// No bytes give an array with no elements, not an Empty variant.
com::Variant ByteArrayOf(const std::vector<std::uint8_t>& bytes) {
    auto array = com::SafeArray::Vector(VT_UI1, ULONG(bytes.size()));
    void* data = nullptr;
    if (!bytes.empty() && SUCCEEDED(SafeArrayAccessData(array.get(), &data))) {
        std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(data));
        SafeArrayUnaccessData(array.get());
    }
    return com::Variant(std::move(array));
}

// The value as the language joins it to a text: an array of bytes is read as UTF-16 code units.
std::u16string TextOf(const com::Variant& value) {
    if (!IsByteArray(value)) return value.ToString();
    const auto bytes = BytesOf(value);
    std::u16string text;
    // The low byte comes first, and an odd last byte becomes a unit of its own: 41 00 42 (hex)
    // gives "AB".
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        text += char16_t(bytes[i] | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0));
    return text;
}

// A text refers to the environment when a second "%" starts two characters or more after the
// first.
bool HoldsEnvironmentReference(std::u16string_view text) {
    // InStr counts from 1 and gives 0 for no match. In "%a%" the first sign is at 1 and the search
    // from 3 finds the second; in "%%" it finds none.
    const long first = vb::InStr(text, u"%");
    return first > 0 && vb::InStr(first + 2, text, u"%") > 0;
}

// Missing bytes count as zero high bytes and those past the fourth are ignored: 01 02 gives
// 0x0201, which is 513.
std::uint32_t LittleEndian(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i)
        number |= std::uint32_t(bytes[i]) << 8 * i;
    return number;
}

// The same two bytes, 01 02, give 0x0102 here, which is 258: a short value is not padded to four
// bytes.
std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i)
        number = number << 8 | bytes[i];
    return number;
}

}  // namespace

bool cRegistry::DeleteValue() {
    // Open, unlike the Create used for writing, does not make a missing key, so a delete leaves no
    // new section behind.
    const auto key = reg::Key::Open(classKey_, sectionKey_);
    if (!key) return false;
    return reg::DeleteValue(key.handle(), valueKey_) == ERROR_SUCCESS;
}

com::Variant cRegistry::Value() {
    const auto key = reg::Key::Open(classKey_, sectionKey_);
    reg::Value stored;
    if (!key || reg::QueryValue(key.handle(), valueKey_, stored) != ERROR_SUCCESS) return default_;
    // This also decides how a later write is made: after a REG_DWORD has been read, assigning a
    // text writes nothing until ValueType is changed.
    valueType_ = std::int32_t(stored.type);
    switch (stored.type) {
        case reg::REG_SZ:
        case reg::REG_MULTI_SZ:
        case reg::REG_EXPAND_SZ: {
            // The data holds `size` bytes with the terminating NUL; size - 1 characters are the
            // text, and a value with no bytes at all is an empty text.
            const auto ansi = reg::AnsiData(stored);
            const std::string_view data(reinterpret_cast<const char*>(ansi.data()), ansi.size());
            const auto value = text::FromAnsi(data.substr(0, data.empty() ? 0 : data.size() - 1));
            if (stored.type != reg::REG_EXPAND_SZ) return com::Variant(value);
            // The caller gets the expanded text, not the stored one with its references.
            return com::Variant(win::ExpandEnvironmentStrings(value));
        }
        case reg::REG_DWORD:
            // The number is signed: stored FF FF FF FF comes back as -1.
            return com::Variant::I4(LONG(LittleEndian(stored.bytes)));
        case reg::REG_DWORD_BIG_ENDIAN:
            return com::Variant::I4(LONG(BigEndian(stored.bytes)));
        default:
            return ByteArrayOf(stored.bytes);
    }
}

void cRegistry::Value(const com::Variant& value) {
    const auto key = reg::Key::Create(classKey_, sectionKey_);
    // RaiseWriteError does not return, so the key is open from here on.
    if (!key) RaiseWriteError(kKeyNotOpened, value);
    LSTATUS written = ERROR_SUCCESS;
    switch (valueType_) {
        case reg::REG_SZ:
        case reg::REG_EXPAND_SZ: {
            const std::u16string text = value.ToString();
            const auto type = HoldsEnvironmentReference(text) ? reg::REG_EXPAND_SZ : reg::REG_SZ;
            const std::string ansi = text::ToAnsi(text);
            std::vector<std::uint8_t> data(ansi.begin(), ansi.end());
            // The NUL is part of the stored data, and the read drops it again: "abc" is stored as
            // 4 bytes and an empty text as 1.
            data.push_back(0);
            written = reg::SetValue(key.handle(), valueKey_, reg::FromAnsiData(type, data));
            break;
        }
        case reg::REG_BINARY:
            if (!IsByteArray(value))
                vb::Raise(kKeyNotOpened, std::u16string(App::EXEName) + u".cRegistry");
            written = reg::SetValue(key.handle(), valueKey_, {reg::REG_BINARY, BytesOf(value)});
            break;
        case reg::REG_DWORD:
        case reg::REG_DWORD_BIG_ENDIAN:
            if (value.type() == VT_I4 || value.type() == VT_I2) {
                // A 16-bit number is widened with its sign, so -1 is stored as 0xFFFFFFFF and
                // reads back as -1.
                const auto number = value.type() == VT_I4 ? value.lVal : LONG(value.iVal);
                written =
                    reg::SetValue(key.handle(), valueKey_, reg::DwordValue(std::uint32_t(number)));
            }
            break;
        default:
            // Type 0 and REG_MULTI_SZ end here, among others. The error code takes the place of a
            // failed SetValue, so the check below raises for both; the key has already been made
            // by then.
            written = ERROR_INVALID_DATA;
            break;
    }
    if (written != ERROR_SUCCESS) RaiseWriteError(kValueNotWritten, value);
    lastWritten_ = value;
}

// Value writes where the members point, so they are changed between the two writes. ValueType must
// be 1 or 2 beforehand, since the other types do not store a text.
void cRegistry::WriteClassesValue(std::u16string_view text) {
    classKey_ = reg::HKEY_CLASSES_ROOT;
    Value(com::Variant(text));
    classKey_ = reg::HKEY_LOCAL_MACHINE;
    const std::u16string section = sectionKey_;
    sectionKey_ = u"SOFTWARE\\Classes\\" + section;
    Value(com::Variant(text));
    sectionKey_ = section;
}

// The key is printed as a signed number, so HKEY_LOCAL_MACHINE (0x80000002) appears as
// -2147483646. TextOf is used so that an array of bytes can be shown as well.
void cRegistry::RaiseWriteError(std::int32_t number, const com::Variant& value) const {
    const std::u16string description = u"Failed to set registry value Key: '" +
                                       text::FromUtf8(std::to_string(std::int32_t(classKey_))) +
                                       u"',Section: '" + sectionKey_ + u"',Key: '" + valueKey_ +
                                       u"' to value: '" + TextOf(value) + u"'";
    vb::Raise(number, std::u16string(App::EXEName) + u".cRegistry", description);
}

}  // namespace vl::app
