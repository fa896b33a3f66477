// The text the reader shows: the words of the last TickerText, and the full text they make, a
// blank before every word. Word k starts at offset 1 + the sum of (length + 1) of the words
// before it, so the full text of ["The", "cat", "sat"] is " The cat sat" and "cat" is (5, 3).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/com/variant.h"

namespace vl::readerwin {

struct WordSpan {
    int start = 0;  // in UTF-16 units of the full text
    int length = 0;
    friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

class ReaderText {
public:
    void SetWords(std::vector<std::u16string> words);

    const std::vector<std::u16string>& Words() const { return words_; }
    const std::u16string& FullText() const { return fullText_; }
    // Word n's place in the full text; nullopt for a number that names no word.
    std::optional<WordSpan> Span(long n) const;
    // Word n; nullopt for a number that names no word.
    std::optional<std::u16string> Word(long n) const;

private:
    std::vector<std::u16string> words_;
    std::vector<int> starts_;
    std::u16string fullText_;
};

// The words of a TickerText value: a one-dimensional array (also by reference, or inside a
// Variant by reference), read from index 0 to its upper bound, each element as text. Elements
// that hold no text (Empty, Null, objects, errors, arrays) are empty words. Error 13 (type
// mismatch) when the value holds no one-dimensional array; error 9 (subscript out of range)
// when the array has no element 0 but some after it.
std::vector<std::u16string> WordsOf(const VARIANT& value);

}  // namespace vl::readerwin
