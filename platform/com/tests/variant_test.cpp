/*
 * Exercises the VARIANT layer through its owner class and the plain functions beneath it: copying
 * and clearing, references, coercion between kinds, and the date conversions that coercion to and
 * from text relies on. The coercion checks are rows of one table run by a single loop, so a new
 * rule is usually one more row. Cases that mix raw BSTRs or VARIANTs with the owner class also pin
 * down who frees what.
 */
#include "platform/com/variant.h"

#include <gtest/gtest.h>

#include "platform/com/ole_date.h"
#include "platform/com/safearray.h"

namespace {

using vl::com::Variant;

TEST(Variant, CopyIsDeepAndClearFreesAndEmpties) {
    Variant text(u"abc");
    Variant copy = text;
    EXPECT_EQ(copy.vt, VT_BSTR);
    // Different pointers with equal text prove a second allocation; a shared one would be freed
    // twice when both owners end.
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    EXPECT_EQ(vl::com::View(copy.bstrVal), u"abc");
    copy.Clear();
    EXPECT_EQ(copy.vt, VT_EMPTY);

    Variant array(vl::com::SafeArray::OfStrings({u"a", u"b"}));
    EXPECT_EQ(array.vt, VT_ARRAY | VT_BSTR);
    Variant arrayCopy = array;
    EXPECT_NE(arrayCopy.parray, array.parray);
    EXPECT_EQ(*vl::com::SafeArray::CopyOf(arrayCopy.parray).ToStrings(),
              (std::vector<std::u16string>{u"a", u"b"}));

    Variant nullText = Variant::BstrOf(nullptr);
    EXPECT_EQ(nullText.vt, VT_BSTR);
    EXPECT_EQ(Variant(nullText).bstrVal, nullptr);  // a null BSTR copies as null
}

TEST(Variant, UnknownKindsAreRefused) {
    VARIANT v;
    VariantInit(&v);
    // The value lies inside VT_TYPEMASK, so it passes the flag test and is refused because its
    // kind has no size.
    v.vt = 0x0FFE;
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    Variant dest;
    // The source kind is checked before the destination is cleared, so a refused copy leaves the
    // destination as it was.
    EXPECT_EQ(VariantCopy(&dest, &v), DISP_E_BADVARTYPE);
    v.vt = VT_EMPTY;
}

TEST(Variant, ByRefPointsAtTheCallersValueAndCopyIndReadsIt) {
    LONG value = 41;
    Variant ref = Variant::ByRef(VT_I4, &value);
    // Copying keeps VT_BYREF and the pointer, so the write through `shallow` lands in `value` and
    // the later indirect copy through `ref` reads 42, not 41.
    Variant shallow = ref;  // still a reference
    EXPECT_EQ(shallow.vt, VT_BYREF | VT_I4);
    *shallow.plVal = 42;
    EXPECT_EQ(value, 42);
    Variant deep;
    ASSERT_EQ(VariantCopyInd(&deep, &ref), S_OK);
    EXPECT_EQ(deep.vt, VT_I4);
    EXPECT_EQ(deep.lVal, 42);

    BSTR text = SysAllocString(u"by ref");
    Variant refText = Variant::ByRef(VT_BSTR, &text);
    // Clearing just zeroes the VARIANT. `text` stays allocated, which is why a second reference to
    // it can be made below and why the test must free it itself.
    refText.Clear();  // owns nothing
    EXPECT_EQ(refText.ToString(), u"");
    Variant viaRef = Variant::ByRef(VT_BSTR, &text);
    EXPECT_EQ(viaRef.ToString(), u"by ref");
    SysFreeString(text);
}

// One row of the table. `expected` is read when `hr` is a success; failing rows leave it VT_EMPTY.
struct Coercion {
    Variant from;
    VARTYPE to;
    HRESULT hr;
    Variant expected;
};

TEST(VariantChangeType, CoercionTable) {
    // Neighbouring rows mark boundaries: 2.5 gives 2 but 3.5 gives 4, and an array target is a
    // type mismatch while VT_VARIANT is a bad kind, because arrays are tested first.
    const Coercion cases[] = {
        {Variant(LONG(7)), VT_BSTR, S_OK, Variant(u"7")},
        {Variant(u" 12 "), VT_I4, S_OK, Variant(LONG(12))},
        {Variant(u"-3.5"), VT_R8, S_OK, Variant(-3.5)},
        {Variant(u"1e3"), VT_I2, S_OK, Variant::I2(1000)},
        {Variant(u"&HFF"), VT_I4, S_OK, Variant(LONG(255))},
        {Variant(u"&HFFFF"), VT_I4, S_OK, Variant(LONG(-1))},  // 16-bit hexadecimal is signed
        {Variant(u"abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant(u""), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant(u"true"), VT_BOOL, S_OK, Variant::Bool(VARIANT_TRUE)},
        {Variant(u"0"), VT_BOOL, S_OK, Variant::Bool(VARIANT_FALSE)},
        {Variant(u"maybe"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {Variant(true), VT_I4, S_OK, Variant(LONG(-1))},
        {Variant(true), VT_BSTR, S_OK, Variant(u"-1")},
        {Variant(LONG(2)), VT_BOOL, S_OK, Variant::Bool(VARIANT_TRUE)},
        {Variant(2.5), VT_I4, S_OK, Variant(LONG(2))},  // half to even
        {Variant(3.5), VT_I4, S_OK, Variant(LONG(4))},
        {Variant(-2.5), VT_I2, S_OK, Variant::I2(-2)},
        {Variant(LONG(40000)), VT_I2, DISP_E_OVERFLOW, {}},
        {Variant(LONG(-1)), VT_UI4, DISP_E_OVERFLOW, {}},
        {Variant(1e10), VT_I4, DISP_E_OVERFLOW, {}},
        {Variant(0.1), VT_BSTR, S_OK, Variant(u"0.1")},
        {Variant(1.0 / 3), VT_BSTR, S_OK, Variant(u"0.333333333333333")},
        {Variant(), VT_I4, S_OK, Variant(LONG(0))},
        {Variant(), VT_BSTR, S_OK, Variant(u"")},
        {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {Variant::Error(E_FAIL), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant::Date(45358.5), VT_BSTR, S_OK, Variant(u"3/7/2024 12:00:00 PM")},
        {Variant(u"3/7/2024"), VT_DATE, S_OK, Variant::Date(45358)},
        {Variant(LONG(3)), VT_ARRAY | VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Variant(LONG(3)), VT_VARIANT, DISP_E_BADVARTYPE, {}},
    };
    for (const auto& c : cases) {
        Variant out;
        const HRESULT hr = VariantChangeType(&out, &c.from, 0, c.to);
        // Names the two kinds in a failure message, since the line number is the same for every
        // row.
        SCOPED_TRACE(testing::Message() << "from vt " << c.from.vt << " to " << c.to);
        EXPECT_EQ(hr, c.hr);
        if (FAILED(c.hr)) {
            // The result is built in a local and handed over on success, so a failed coercion must
            // leave `out` untouched.
            EXPECT_EQ(out.vt, VT_EMPTY);
            continue;
        }
        // Stops on a wrong kind, because the comparison below picks the union member by it.
        ASSERT_EQ(out.vt, c.expected.vt);
        // BSTRs are compared as text since their pointers differ. Other kinds compare the whole
        // 8-byte payload, which works for a 2-byte value because VariantInit zeroes the bytes
        // around it.
        if (out.vt == VT_BSTR)
            EXPECT_EQ(vl::com::View(out.bstrVal), vl::com::View(c.expected.bstrVal));
        else
            EXPECT_EQ(out.llVal, c.expected.llVal);
    }
}

TEST(VariantChangeType, InPlaceAndThroughAReference) {
    Variant v(u"42");
    // Source and destination are the same VARIANT here; the text must be read before it is freed.
    ASSERT_EQ(v.ChangeType(VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 42);

    SHORT shortValue = 9;
    Variant ref = Variant::ByRef(VT_I2, &shortValue);
    EXPECT_EQ(ref.ToString(), u"9");
    EXPECT_EQ(Variant(true).ToString(), u"True");  // the owner's text form names Booleans
}

TEST(OleDate, PartsFormatAndParseRoundTrip) {
    using namespace vl::com::date;
    EXPECT_EQ(*FromParts({1899, 12, 30, 0, 0, 0}), 0.0);
    // 29 December is day -1 and 06:00 is a quarter of a day, added to the magnitude: -1.25, not
    // -0.75.
    EXPECT_EQ(*FromParts({1899, 12, 29, 6, 0, 0}), -1.25);  // the fraction counts forward
    // 2023 is not a leap year, so the parts name no real day.
    EXPECT_FALSE(FromParts({2023, 2, 29, 0, 0, 0}));
    const auto p = ToParts(-1.25);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
    EXPECT_EQ(Format(0.0), u"12:00:00 AM");
    EXPECT_EQ(Format(0.75), u"6:00:00 PM");
    EXPECT_EQ(Format(*FromParts({2024, 12, 31, 23, 59, 59})), u"12/31/2024 11:59:59 PM");
    // Halves and quarters of a day are exact in binary, so exact equality is a fair test after the
    // trip through text.
    for (DATE d : {45358.0, 45358.25, -700.5, 2958465.0})
        EXPECT_EQ(*Parse(Format(d)), d);
    EXPECT_EQ(*Parse(u"2024-03-07 14:05"), *FromParts({2024, 3, 7, 14, 5, 0}));
    EXPECT_FALSE(Parse(u"13/40/2024"));
    EXPECT_FALSE(Parse(u"noon"));
}

}  // namespace
