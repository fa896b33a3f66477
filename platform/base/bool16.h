// 16-bit Booleans: how yes/no crosses interfaces and shared memory (True = -1, False = 0).
#pragma once

#include <cstdint>

using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr VARIANT_BOOL ToVariantBool(bool b) {
    return b ? VARIANT_TRUE : VARIANT_FALSE;
}
// Any non-zero value reads as yes, as the language runtime does.
constexpr bool FromVariantBool(VARIANT_BOOL b) {
    return b != 0;
}
