// BSTR: UTF-16 text with its byte length stored in the four bytes before the first character and
// a NUL after the last, allocated by this module so any component may free what another made.
// A null BSTR is distinct from an empty one but reads as empty everywhere (length 0).
//
// Ownership at interface boundaries: an [in] BSTR stays the caller's; an [out] BSTR is allocated
// by the callee and freed by the caller with SysFreeString.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/com/types.h"

BSTR SysAllocString(LPCOLESTR text);  // up to the first NUL; null in gives null out
BSTR SysAllocStringLen(const OLECHAR* text,
                       UINT length);  // text may be null: uninitialised (zeroed)
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
void SysFreeString(BSTR s);
UINT SysStringLen(BSTR s);      // characters; 0 for null
UINT SysStringByteLen(BSTR s);  // bytes; 0 for null
// Replace *s with a new copy; FALSE (and *s unchanged) when memory runs out.
BOOL SysReAllocString(BSTR* s, LPCOLESTR text);
BOOL SysReAllocStringLen(BSTR* s, const OLECHAR* text, UINT length);

namespace vl::com {

// The text of a BSTR (null reads as empty).
inline std::u16string_view View(BSTR s) {
    return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view();
}
BSTR AllocBstr(std::u16string_view text);

// Owns one BSTR (or null).
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : s_(AllocBstr(text)) {}
    explicit Bstr(const char16_t* text) : s_(SysAllocString(text)) {}
    Bstr(const Bstr& other) : s_(other.s_ ? AllocBstr(other.view()) : nullptr) {}
    Bstr(Bstr&& other) noexcept : s_(std::exchange(other.s_, nullptr)) {}
    ~Bstr() { SysFreeString(s_); }
    Bstr& operator=(Bstr other) noexcept {
        std::swap(s_, other.s_);
        return *this;
    }

    // Copies a BSTR that stays its owner's (null stays null).
    static Bstr CopyOf(BSTR s) { return s ? Bstr(View(s)) : Bstr(); }
    // Adopts a BSTR that a call handed out.
    static Bstr Adopt(BSTR s) {
        Bstr b;
        b.s_ = s;
        return b;
    }

    BSTR get() const { return s_; }
    BSTR* put() {
        reset();
        return &s_;
    }
    void reset() { SysFreeString(std::exchange(s_, nullptr)); }
    [[nodiscard]] BSTR Detach() { return std::exchange(s_, nullptr); }
    // A new copy for an [out] parameter (null stays null).
    HRESULT CopyTo(BSTR* out) const;

    bool IsNull() const { return s_ == nullptr; }
    std::u16string_view view() const { return View(s_); }
    std::u16string str() const { return std::u16string(view()); }
    UINT length() const { return SysStringLen(s_); }

    friend bool operator==(const Bstr& a, const Bstr& b) { return a.view() == b.view(); }
    friend bool operator==(const Bstr& a, std::u16string_view b) { return a.view() == b; }

private:
    BSTR s_ = nullptr;
};

}  // namespace vl::com
