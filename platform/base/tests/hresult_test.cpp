/*
 * Checks the sign rule of HRESULTs, the mapping of Win32 errors onto them, and the conversions of
 * 16-bit Booleans.
 */
#include "platform/base/hresult.h"

#include <gtest/gtest.h>

#include "platform/base/bool16.h"

namespace {

TEST(HResult, SuccessIsNonNegative) {
    EXPECT_TRUE(SUCCEEDED(S_OK));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_EQ(std::uint32_t(E_FAIL), 0x80004005u);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    // Zero must stay zero: given the failure bit like an error, success would read as a failure.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
}

TEST(Bool16, TrueIsMinusOneAndAnyNonZeroReadsAsYes) {
    EXPECT_EQ(ToVariantBool(true), -1);
    EXPECT_EQ(std::uint16_t(VARIANT_TRUE), 0xFFFFu);
    EXPECT_EQ(ToVariantBool(false), 0);
    EXPECT_TRUE(FromVariantBool(1));
    EXPECT_FALSE(FromVariantBool(0));
}

}  // namespace
