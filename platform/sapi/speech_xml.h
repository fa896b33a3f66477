// The speech markup a voice speaks: plain text with a few elements in it.
//
//   <rate speed="n"/> <rate absspeed="n"/>        speaking rate, -10..10 (relative / absolute)
//   <pitch middle="n"/> <pitch absmiddle="n"/>    pitch, -10..10 (relative / absolute)
//   <volume level="n"/>                           volume, 0..100
//   <bookmark mark="text"/>                       report when the speech reaches this point
//
// An empty element changes the rest of the text; a start and end tag pair changes only the text
// between them. The parser is tolerant, as the text mostly comes from pages: text outside
// elements is plain text; unknown elements, comments and processing instructions are skipped
// (their text is kept); the five predefined entities and character references are decoded; a "<"
// or "&" that starts no tag or entity is taken as it is; end tags that close nothing are ignored.
// Element and attribute names match without regard to case. Every element separates the words on
// either side of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vl::sapi {

struct SapiProsody {
    int rate = 0;      // -10..10
    int pitch = 0;     // -10..10
    int volume = 100;  // 0..100
    friend bool operator==(const SapiProsody&, const SapiProsody&) = default;
};

struct XmlBookmark {
    std::size_t offset;  // UTF-16 units into the segment's text
    std::u16string mark;
    friend bool operator==(const XmlBookmark&, const XmlBookmark&) = default;
};

// A stretch of text spoken with one prosody, and the bookmarks within it.
struct TextSegment {
    std::u16string text;
    SapiProsody prosody;
    std::vector<XmlBookmark> bookmarks;
    friend bool operator==(const TextSegment&, const TextSegment&) = default;
};

// Markup unless the text's first character other than white space is not "<" (the voice's own
// guess when the caller does not say).
bool LooksLikeXml(std::u16string_view text);

// The text's segments in order. `xml` false takes the whole text as plain text.
std::vector<TextSegment> ParseSpeechText(std::u16string_view text, bool xml);

}  // namespace vl::sapi
