/*
 * Checks safe arrays through both the SafeArray wrapper and the underlying C functions. The tests
 * cover bounds and element coercion, memory layout and locking, ownership of strings and variants,
 * resizing, and requests that create no array. Values usually go in as Variants and come back as
 * Variants or as a list of strings.
 */
#include "platform/com/safearray.h"

#include <gtest/gtest.h>

namespace {

using vl::com::SafeArray;
using vl::com::Variant;

TEST(SafeArray, VectorWithLowerBoundAndBoundsErrors) {
    // Three elements from lower bound 5 give the indexes 5, 6 and 7. The loop stores 50, 60 and
    // 70, and 4 and 8 lie just outside.
    SafeArray a = SafeArray::Vector(VT_I4, 3, 5);
    ASSERT_TRUE(a);
    EXPECT_EQ(a.LowerBound(), 5);
    EXPECT_EQ(a.UpperBound(), 7);
    for (LONG i = 5; i <= 7; ++i)
        EXPECT_EQ(a.Put(i, Variant(i * 10)), S_OK);
    Variant v;
    EXPECT_EQ(a.Get(6, v), S_OK);
    EXPECT_EQ(v.lVal, 60);
    EXPECT_EQ(a.Get(4, v), DISP_E_BADINDEX);
    EXPECT_EQ(a.Get(8, v), DISP_E_BADINDEX);
    EXPECT_EQ(a.Put(8, Variant(LONG(1))), DISP_E_BADINDEX);
    LONG bound;
    // Dimensions are numbered from 1, so a vector has neither a dimension 2 nor a dimension 0.
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 2, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 0, &bound), DISP_E_BADINDEX);
    // Values are coerced to the element kind.
    EXPECT_EQ(a.Put(5, Variant(u"12")), S_OK);
    EXPECT_EQ(a.Put(5, Variant(u"twelve")), DISP_E_TYPEMISMATCH);
}

TEST(SafeArray, TwoDimensionsFirstVariesFastest) {
    // Each pair is an element count followed by a lower bound.
    SafeArray a = SafeArray::Create(VT_I2, {{2, 1}, {3, 0}});  // rows 1..2, columns 0..2
    ASSERT_EQ(a.Dimensions(), 2u);
    EXPECT_EQ(a.LowerBound(1), 1);
    EXPECT_EQ(a.UpperBound(2), 2);
    EXPECT_EQ(a.get()->rgsabound[0].cElements,
              3u);  // the descriptor keeps the last dimension first
    for (LONG r = 1; r <= 2; ++r)
        for (LONG c = 0; c <= 2; ++c)
            ASSERT_EQ(a.Put({r, c}, Variant::I2(SHORT(r * 10 + c))), S_OK);
    SHORT* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a.get(), reinterpret_cast<void**>(&data)), S_OK);
    // Each value is row * 10 + column, so the memory reads 10, 20, 11, 21, 12, 22.
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[1], 20);  // next row, same column
    EXPECT_EQ(data[2], 11);
    // Accessing the data locks the array, and destroying it is refused until the matching
    // unaccess. A second unaccess has no lock to undo.
    EXPECT_EQ(SafeArrayDestroy(a.get()), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(a.get()), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(a.get()), E_UNEXPECTED);
    Variant v;
    // Rows end at 2, so row 3 is out of range although column 0 exists.
    EXPECT_EQ(a.Get({3, 0}, v), DISP_E_BADINDEX);
    EXPECT_EQ(a.Get({1}, v), DISP_E_BADINDEX);  // one index per dimension
}

TEST(SafeArray, StringAndVariantElementsAreOwnedByTheArray) {
    SafeArray a = SafeArray::Vector(VT_BSTR, 2);
    BSTR word = SysAllocString(u"word");
    const LONG i0 = 0;
    ASSERT_EQ(SafeArrayPutElement(a.get(), &i0, word), S_OK);  // copies
    SysFreeString(word);
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(a.get(), &i0, &out), S_OK);
    EXPECT_EQ(vl::com::View(out), u"word");
    // The element was returned as a copy, which the caller has to free.
    SysFreeString(out);
    // A never-set BSTR element is null and reads as empty.
    EXPECT_EQ(*a.ToStrings(), (std::vector<std::u16string>{u"word", u""}));

    SafeArray variants = SafeArray::Vector(VT_VARIANT, 2);
    EXPECT_EQ(variants.Put(0, Variant(u"x")), S_OK);
    EXPECT_EQ(variants.Put(1, Variant(2.5)), S_OK);
    SafeArray copy = variants;
    Variant v;
    EXPECT_EQ(copy.Get(1, v), S_OK);
    // A VARIANT element keeps its own type, so the double is not turned into the type of its
    // neighbour.
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(*copy.ToStrings(), (std::vector<std::u16string>{u"x", u"2.5"}));
}

TEST(SafeArray, RedimKeepsTheElementsThatRemain) {
    SafeArray a = SafeArray::OfStrings({u"a", u"b", u"c"});
    SAFEARRAYBOUND smaller{2, 0};
    ASSERT_EQ(SafeArrayRedim(a.get(), &smaller), S_OK);
    EXPECT_EQ(*a.ToStrings(), (std::vector<std::u16string>{u"a", u"b"}));
    // Four elements from lower bound 1. Elements keep their position and not their index, so "a"
    // moves from index 0 to 1, and the two new ones read as empty.
    SAFEARRAYBOUND larger{4, 1};
    ASSERT_EQ(SafeArrayRedim(a.get(), &larger), S_OK);
    EXPECT_EQ(a.LowerBound(), 1);
    EXPECT_EQ(*a.ToStrings(), (std::vector<std::u16string>{u"a", u"b", u"", u""}));
}

TEST(SafeArray, UnsupportedElementKindsCreateNothing) {
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 3), nullptr);
    // An array needs at least one dimension.
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, nullptr), nullptr);
    SafeArray empty = SafeArray::Vector(VT_I4, 0);
    ASSERT_TRUE(empty);
    // A vector of no elements is still a valid array. Its upper bound is 0 + 0 - 1 = -1, so a loop
    // between the bounds runs zero times.
    EXPECT_EQ(empty.UpperBound(), -1);
    EXPECT_TRUE(empty.ToStrings()->empty());
}

}  // namespace
