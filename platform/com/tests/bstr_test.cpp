/*
 * Exercises the BSTR functions and their owner Bstr: the memory layout, null as against empty,
 * reallocation from the string's own text, and who frees the string after a copy, move or detach.
 */
#include "platform/com/bstr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vl::com::Bstr;

TEST(Bstr, LengthPrefixedWithATerminatingNulAndEmbeddedNulsKept) {
    const char16_t text[] = {u'a', 0, u'b'};
    BSTR s = SysAllocStringLen(text, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    EXPECT_EQ(s[3], 0);
    std::uint32_t prefix;
    // The byte length sits in the four bytes before the first character: 3 units of 2 bytes give
    // 6, the terminator not counted.
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(vl::com::View(s), std::u16string_view(text, 3));
    SysFreeString(s);
}

TEST(Bstr, NullIsDistinctFromEmptyButReadsAsEmpty) {
    Bstr null;
    Bstr empty(u"");
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(null.view(), u"");
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(null, empty);  // the same text
    EXPECT_EQ(SysAllocString(nullptr), nullptr);

    // Copies keep the difference.
    BSTR out = reinterpret_cast<BSTR>(1);
    // `out` starts as a non-null dummy, so the null seen afterwards must have been written by
    // CopyTo.
    EXPECT_EQ(null.CopyTo(&out), S_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Bstr::CopyOf(nullptr).IsNull(), true);
    EXPECT_EQ(Bstr::CopyOf(empty.get()).IsNull(), false);
}

TEST(Bstr, ReallocationMayReuseItsOwnText) {
    BSTR s = SysAllocString(u"hello world");
    // The source, five units from the `w`, lies inside the string being replaced, so the old text
    // must stay readable until it is copied.
    ASSERT_TRUE(SysReAllocStringLen(&s, s + 6, 5));
    EXPECT_EQ(vl::com::View(s), u"world");
    SysFreeString(s);
}

TEST(Bstr, OwnerCopiesMovesAndHandsOut) {
    Bstr a(u"word");
    Bstr b = a;
    EXPECT_NE(a.get(), b.get());
    Bstr c = std::move(a);
    EXPECT_TRUE(a.IsNull());
    BSTR raw = c.Detach();
    EXPECT_TRUE(c.IsNull());
    Bstr adopted = Bstr::Adopt(raw);
    EXPECT_EQ(adopted, u"word");
}

}  // namespace
