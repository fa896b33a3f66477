/*
 * Checks Like in two ways: a table of texts and patterns with the expected answer, and malformed
 * patterns that must raise an error instead of answering false.
 */
#include "platform/vb/like.h"

#include <gtest/gtest.h>

#include "platform/vb/error.h"

namespace {

using vl::vb::Like;

TEST(Like, TableOfPatterns) {
    // "*" may stand for nothing, so ".example.org" fits "*.example.org", but "example.org" lacks
    // the literal dot. A hyphen at either end of a list stands for itself, and "[!]" excludes
    // nothing, so it takes "q".
    struct Case {
        const char16_t *text, *pattern;
        bool matches;
    } cases[] = {
        {u"", u"", true},
        {u"", u"*", true},
        {u"a", u"", false},
        {u"abc", u"abc", true},
        {u"abc", u"ABC", false},  // binary comparison
        {u"abc", u"a?c", true},
        {u"ac", u"a?c", false},
        {u"a", u"*a*", true},
        {u"news.example.org", u"*.example.org", true},
        {u"example.org", u"*.example.org", false},
        {u".example.org", u"*.example.org", true},
        {u"aXbXc", u"a*b*c", true},
        {u"abcbd", u"a*bd", true},  // backtracking past the first "b"
        {u"a5", u"a#", true},
        {u"ax", u"a#", false},
        {u"b", u"[abc]", true},
        {u"d", u"[abc]", false},
        {u"m", u"[a-z]", true},
        {u"M", u"[a-z]", false},
        {u"M", u"[!a-z]", true},
        {u"m", u"[!a-z]", false},
        {u"-", u"[-a]", true},
        {u"-", u"[a-]", true},
        {u"*", u"[*]", true},
        {u"x", u"[*]", false},
        {u"?", u"[?]", true},
        {u"#", u"[#]", true},
        {u"[", u"[[]", true},
        {u"]", u"]", true},
        {u"ab", u"a[]b", true},  // an empty list stands for no character
        {u"x!", u"x!", true},
        {u"q", u"[!]", true},
        {u"5x", u"[0-9][a-cx]", true},
    };
    // The copies to std::string narrow each unit for the failure message, which is enough because
    // the table is all ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(Like(c.text, c.pattern), c.matches)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) << " Like "
            << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
}

TEST(Like, InvalidPatternsRaiseError93WhateverTheText) {
    // "x[z-a]" already fails to match at the "a" of "anything", so the reversed range must be
    // found even when matching could stop earlier.
    for (const char16_t* pattern : {u"[abc", u"x[z-a]", u"[", u"*[!"}) {
        try {
            Like(u"anything", pattern);
            ADD_FAILURE() << "no error";
        } catch (const vl::vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), 93);
            EXPECT_EQ(e.description(), u"Invalid pattern string");
        }
    }
}

}  // namespace
