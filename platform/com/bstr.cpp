/*
 * Allocates, measures and frees BSTRs through one block layout. The allocating functions end in
 * Allocate, which returns a pointer past the length prefix. The length functions and SysFreeString
 * step back over that prefix, so a non-null argument must come from Allocate.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Block layout: [4-byte byte length][bytes][two NUL bytes]. The BSTR points at the bytes.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

BSTR Allocate(const void* data, std::size_t byteLength) {
    // Bounds the whole block, prefix and terminator included, to 32 bits, so the length fits its
    // prefix and the sum below cannot wrap.
    if (byteLength > std::numeric_limits<std::uint32_t>::max() - kPrefix - 2) return nullptr;
    // For u"hi" the text is 4 bytes, the block 4 + 4 + 2 = 10, and the BSTR points at offset 4.
    auto* block = static_cast<char*>(std::malloc(kPrefix + byteLength + 2));
    if (!block) return nullptr;
    const auto length = static_cast<std::uint32_t>(byteLength);
    std::memcpy(block, &length, kPrefix);
    char* bytes = block + kPrefix;
    if (data)
        std::memcpy(bytes, data, byteLength);
    else
        std::memset(bytes, 0, byteLength);
    bytes[byteLength] = 0;
    bytes[byteLength + 1] = 0;
    return reinterpret_cast<BSTR>(bytes);
}

std::uint32_t ByteLength(BSTR s) {
    std::uint32_t length;
    std::memcpy(&length, reinterpret_cast<const char*>(s) - kPrefix, kPrefix);
    return length;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text) {
    if (!text) return nullptr;
    return SysAllocStringLen(text, UINT(std::char_traits<char16_t>::length(text)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return Allocate(text, std::size_t(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) {
    return Allocate(bytes, byteLength);
}

void SysFreeString(BSTR s) {
    if (s) std::free(reinterpret_cast<char*>(s) - kPrefix);
}

UINT SysStringLen(BSTR s) {
    // An odd byte length rounds down: 5 bytes count as 2 characters.
    return s ? ByteLength(s) / sizeof(OLECHAR) : 0;
}

UINT SysStringByteLen(BSTR s) {
    return s ? ByteLength(s) : 0;
}

BOOL SysReAllocString(BSTR* s, LPCOLESTR text) {
    // Null text gives an empty string here, whereas SysAllocString answers null.
    return SysReAllocStringLen(s, text, text ? UINT(std::char_traits<char16_t>::length(text)) : 0);
}

BOOL SysReAllocStringLen(BSTR* s, const OLECHAR* text, UINT length) {
    if (!s) return FALSE;
    // Allocate first: the new text may be part of the old string.
    BSTR fresh = SysAllocStringLen(text, length);
    if (!fresh) return FALSE;
    SysFreeString(*s);
    *s = fresh;
    return TRUE;
}

namespace vl::com {

BSTR AllocBstr(std::u16string_view text) {
    return SysAllocStringLen(text.data(), UINT(text.size()));
}

HRESULT Bstr::CopyTo(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!s_) return S_OK;
    *out = AllocBstr(view());
    // Even empty text gets a block, so null here means the allocation failed.
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace vl::com
