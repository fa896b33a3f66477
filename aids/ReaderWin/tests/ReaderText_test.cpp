// The reader's text model, and the words it takes from a TickerText value.
#include "aids/ReaderWin/ReaderText.h"

#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/com/safearray.h"
#include "platform/vb/error.h"

namespace {

namespace com = vl::com;
namespace rw = vl::readerwin;

// Each word's offset counts one blank before it and before every earlier word: "cat" starts at 1 +
// 3 + 1 = 5.
TEST(ReaderText, WordsMakeTheFullTextWithABlankBeforeEach) {
    rw::ReaderText text;
    text.SetWords({u"The", u"cat", u"sat"});
    EXPECT_EQ(text.FullText(), u" The cat sat");
    struct Case {
        long n;
        std::optional<rw::WordSpan> span;
        const char* why;
    };
    const Case cases[] = {
        {0, rw::WordSpan{1, 3}, "the first word, after the leading blank"},
        {1, rw::WordSpan{5, 3}, "cat: three characters from offset 5"},
        {2, rw::WordSpan{9, 3}, "the last word"},
        {3, std::nullopt, "past the end: no word"},
        {-1, std::nullopt, "the end of the display is no word"},
        {-3, std::nullopt, "nor is any other negative number"},
    };
    for (const Case& c : cases) {
        // The span is compared first, then used to cut the full text, so offsets and stored words
        // are shown to agree with each other.
        EXPECT_EQ(text.Span(c.n), c.span) << c.why;
        if (c.span) {
            EXPECT_EQ(text.FullText().substr(c.span->start, c.span->length), *text.Word(c.n))
                << c.why;
        }
    }
    // The blanks add up to 1 + 0 for the empty word, 1 + 2 for the two spaces and 1 before "x",
    // which puts "x" at offset 5.
    text.SetWords({u"", u"  ", u"x"});
    EXPECT_EQ(text.FullText(), u"     x");
    EXPECT_EQ(text.Span(2), (rw::WordSpan{5, 1})) << "empty and blank words keep their places";
    // Setting no words clears the earlier ones, so even word 0 is gone.
    text.SetWords({});
    EXPECT_EQ(text.FullText(), u"");
    EXPECT_FALSE(text.Span(0));
}

// A variant array of mixed elements: each as the language's CStr gives it, and an empty word for
// what holds no text.
TEST(ReaderText, ElementsThatHoldNoTextAreEmptyWords) {
    // Seven elements must give seven words: dropping one without text would shift the number of
    // each word after it.
    com::SafeArray array = com::SafeArray::Vector(VT_VARIANT, 7);
    ASSERT_EQ(array.Put(0, com::Variant(u"one")), S_OK);
    ASSERT_EQ(array.Put(1, com::Variant(LONG(2))), S_OK);
    ASSERT_EQ(array.Put(2, com::Variant(true)), S_OK);
    ASSERT_EQ(array.Put(3, com::Variant::Null()), S_OK);
    ASSERT_EQ(array.Put(4, com::Variant::Error(DISP_E_PARAMNOTFOUND)), S_OK);
    // 5 stays Empty: a hole.
    ASSERT_EQ(array.Put(6, com::Variant(com::SafeArray::OfStrings({u"nested"}))), S_OK);
    const com::Variant value(std::move(array));
    EXPECT_EQ(rw::WordsOf(value),
              (std::vector<std::u16string>{u"one", u"2", u"True", u"", u"", u"", u""}));
}

TEST(ReaderText, ArraysAreReadFromIndexZeroAlsoByReference) {
    com::SafeArray strings = com::SafeArray::OfStrings({u"a", u"b"});
    SAFEARRAY* raw = strings.get();
    // The variant holds the address of the local pointer, not the array, so both raw and strings
    // must live until WordsOf has read them.
    const com::Variant byRef = com::Variant::ByRef(VT_ARRAY | VT_BSTR, &raw);
    EXPECT_EQ(rw::WordsOf(byRef), (std::vector<std::u16string>{u"a", u"b"}));

    // From -1: element -1 is before the words.
    com::SafeArray fromMinusOne = com::SafeArray::Vector(VT_BSTR, 3, -1);
    ASSERT_EQ(fromMinusOne.Put(-1, com::Variant(u"before")), S_OK);
    ASSERT_EQ(fromMinusOne.Put(0, com::Variant(u"first")), S_OK);
    ASSERT_EQ(fromMinusOne.Put(1, com::Variant(u"second")), S_OK);
    EXPECT_EQ(rw::WordsOf(com::Variant(std::move(fromMinusOne))),
              (std::vector<std::u16string>{u"first", u"second"}));

    // An array without elements is a valid text of no words, not an error.
    EXPECT_TRUE(rw::WordsOf(com::Variant(com::SafeArray::Vector(VT_BSTR, 0))).empty());
}

TEST(ReaderText, AValueWithoutAOneDimensionalArrayFails) {
    // Answers the number of the runtime error raised, or 0 when WordsOf succeeds, so a missing
    // error shows up as a failed comparison.
    const auto errorOf = [](const VARIANT& value) {
        try {
            rw::WordsOf(value);
        } catch (const vl::vb::RuntimeError& e) {
            return e.number();
        }
        return 0;
    };
    EXPECT_EQ(errorOf(com::Variant(u"The cat sat")), vl::vb::kTypeMismatch);
    EXPECT_EQ(errorOf(com::Variant()), vl::vb::kTypeMismatch);
    // Two dimensions of two elements each: an array, but not a list of words, so it fails like a
    // plain string.
    EXPECT_EQ(errorOf(com::Variant(com::SafeArray::Create(VT_BSTR, {{2, 0}, {2, 0}}))),
              vl::vb::kTypeMismatch);
    // Two elements from lower bound 1 have the indices 1 and 2. The type is right, so the error is
    // about the subscript.
    EXPECT_EQ(errorOf(com::Variant(com::SafeArray::Vector(VT_BSTR, 2, 1))),
              vl::vb::kSubscriptOutOfRange)
        << "an array from 1 has no word 0";
}

}  // namespace
