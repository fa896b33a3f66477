// The Encoding Standard's decoders as the standard writes them, the oracle of the encoding tests
// and of the fuzz target: a queue of bytes from which each step takes the first and onto which a
// step puts bytes back in front, each decoder's steps in the standard's words, and the indexes
// read from the standard's own file (fixtures/encoding-indexes.json, the standard's indexes.json
// with its gb18030 index as revised for GB18030-2022). Plain and slow on purpose, and nothing
// here is shared with the decoders it checks.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vl::html::testing {

// Decodes bytes in the legacy East Asian encodings and UTF-16 one byte at a time, so that tests
// have an answer to compare with. StandardDecode picks a decoder struct by name, and Run feeds it
// bytes from a Queue until it reports the end, turning each error into U+FFFD. A decoder keeps its
// half-read sequence in its own fields and hands back through the Queue the bytes that are to be
// read again. Those that need tables take them from the single StandardIndexes, which is loaded
// when first asked for and stops the program if its file is missing or malformed.
inline constexpr const char* kEncodingIndexesFile =
    VOCALINE_SOURCE_DIR "/platform/html/tests/fixtures/encoding-indexes.json";

// The standard's indexes, read once from its file.
class StandardIndexes {
public:
    // The decoders keep references into this one object, so it has to live as long as they do. A
    // function's static does, and its initialization happens once even when threads race to it.
    static const StandardIndexes& Get() {
        static const StandardIndexes indexes(kEncodingIndexesFile);
        return indexes;
    }

    // An unknown name stops the program, so a misspelt index cannot pass for one that maps
    // nothing.
    const std::vector<std::optional<char32_t>>& Index(const std::string& index) const {
        const auto found = indexes_.find(index);
        if (found == indexes_.end()) Fail("no index " + index);
        return found->second;
    }
    // Index gb18030 ranges: (pointer, code point) pairs.
    const std::vector<std::pair<long, long>>& Gb18030Ranges() const { return ranges_; }

private:
    // Reads the whole file into text_, then walks it with at_ as the only cursor. Each helper
    // leaves at_ just past what it has read, and the loop relies on that.
    explicit StandardIndexes(const char* path) {
        std::ifstream file(path);
        std::stringstream read;
        read << file.rdbuf();
        text_ = read.str();
        if (text_.empty()) Fail(std::string("cannot read ") + path);
        // {"name":[...],...}: each value a list of numbers and nulls, or of [pointer, code point].
        while (Skip() && text_[at_] != '}') {
            // The opening brace and the commas between members are stepped over alike; anything
            // else before a name is malformed.
            Expect(text_[at_] == '"' || text_[at_] == ',' || text_[at_] == '{');
            if (text_[at_] != '"') {
                ++at_;
                continue;
            }
            const std::size_t end = text_.find('"', at_ + 1);
            Expect(end != std::string::npos);
            const std::string name = text_.substr(at_ + 1, end - at_ - 1);
            at_ = end + 1;
            // The && chain fixes the order: each at_++ runs only after Skip has found a character
            // there. It ends just past the '[', where ReadIndex and ReadRanges expect to start.
            Expect(Skip() && text_[at_++] == ':' && Skip() && text_[at_++] == '[');
            if (name == "gb18030-ranges")
                ReadRanges();
            else
                ReadIndex(indexes_[name]);
        }
    }

    [[noreturn]] static void Fail(const std::string& why) {
        std::fprintf(stderr, "encoding indexes: %s\n", why.c_str());
        std::abort();
    }
    void Expect(bool ok) const {
        if (!ok) Fail("malformed at byte " + std::to_string(at_));
    }
    // Past blanks; false at the end.
    bool Skip() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n'))
            ++at_;
        return at_ < text_.size();
    }
    // The number at the cursor, which moves on by the characters stol used: at "8364,12" it
    // returns 8364 and moves by 4, onto the comma.
    long Number() {
        Expect(Skip());
        std::size_t used = 0;
        // The 12-character cut keeps each call from copying the rest of the file.
        const long value = std::stol(text_.substr(at_, 12), &used);
        at_ += used;
        return value;
    }
    // After '[': entries up to the closing ']'.
    void ReadIndex(std::vector<std::optional<char32_t>>& entries) {
        while (Skip() && text_[at_] != ']') {
            if (text_[at_] == ',') {
                ++at_;
            } else if (text_.compare(at_, 4, "null") == 0) {
                // A null takes a place in the list, because an entry's position is its pointer.
                // Dropping nulls would shift every later code point.
                entries.emplace_back();
                at_ += 4;
            } else {
                entries.emplace_back(char32_t(Number()));
            }
        }
        ++at_;
    }
    // Keeps the pairs in the file's order. RangesCodePoint searches them by halves, so the file
    // has to list them by rising pointer.
    void ReadRanges() {
        while (Skip() && text_[at_] != ']') {
            if (text_[at_] == ',') {
                ++at_;
                continue;
            }
            Expect(text_[at_++] == '[');
            const long pointer = Number();
            Expect(Skip() && text_[at_++] == ',');
            const long codePoint = Number();
            Expect(Skip() && text_[at_++] == ']');
            ranges_.emplace_back(pointer, codePoint);
        }
        ++at_;
    }

    std::string text_;
    std::size_t at_ = 0;
    std::map<std::string, std::vector<std::optional<char32_t>>> indexes_;
    std::vector<std::pair<long, long>> ranges_;
};

namespace standard {

// Lies outside 0 to 255, so it equals no byte, and being negative it fails every In test whose
// lower bound is 0 or more.
constexpr int kEndOfQueue = -1;

// The I/O queue of bytes: read from the front, bytes restored go back to the front.
class Queue {
public:
    // Holds a view, not a copy: the bytes must outlive the queue.
    explicit Queue(std::string_view bytes) : bytes_(bytes) {}
    // Restored bytes come before unread ones. At the end it returns kEndOfQueue however often it
    // is called, which lets a decoder report an error at the end and still finish on the next
    // turn.
    int Read() {
        if (!restored_.empty()) {
            const int byte = restored_.back();
            restored_.pop_back();
            return byte;
        }
        if (at_ == bytes_.size()) return kEndOfQueue;
        // Without the cast, a 0xFF byte would come out as -1 where char is signed and be taken for
        // the end.
        return static_cast<unsigned char>(bytes_[at_++]);
    }
    // "Restore": the bytes go back in front, in their order. The end needs no restoring.
    void Restore(std::initializer_list<int> bytes) {
        // Pushed in reverse because Read takes from the back: after Restore({0x30, 0x81}) the
        // stack holds 0x81, 0x30, and 0x30 is read first.
        for (auto it = std::rbegin(bytes); it != std::rend(bytes); ++it)
            if (*it != kEndOfQueue) restored_.push_back(*it);
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    std::vector<int> restored_;  // the next byte last
};

// What a handler returns: finished, an error, continue, or code points.
struct Result {
    enum Kind { kFinished, kError, kContinue, kCodePoints } kind;
    char32_t first = 0, second = 0;  // the code points; no second is 0
};
inline Result Finished() {
    return {Result::kFinished};
}
inline Result Error() {
    return {Result::kError};
}
inline Result Continue() {
    return {Result::kContinue};
}
inline Result Emit(char32_t first, char32_t second = 0) {
    return {Result::kCodePoints, first, second};
}

inline bool In(int byte, int first, int last) {
    return byte >= first && byte <= last;
}
inline bool IsAscii(int byte) {
    return In(byte, 0x00, 0x7F);
}
using Index = std::vector<std::optional<char32_t>>;
inline const Index& IndexNamed(const char* name) {
    return StandardIndexes::Get().Index(name);
}
// Index code point: null where the index has none.
inline std::optional<char32_t> IndexCodePoint(const Index& index, long pointer) {
    // A pointer outside the index and a null entry give the same answer, so callers treat both as
    // unmapped.
    if (pointer < 0 || pointer >= long(index.size())) return std::nullopt;
    return index[std::size_t(pointer)];
}

// Index gb18030 ranges code point: by the last range whose pointer is at most the pointer.
inline std::optional<char32_t> RangesCodePoint(long pointer) {
    // Pointers between the two blocks of four-byte codes, or past the last, map to nothing. 39419
    // is 84 31 A4 39 and 189000 is 90 30 81 30.
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return std::nullopt;
    // One pointer the ranges do not cover by offset: 7457 is the sequence 81 35 F4 37.
    if (pointer == 7457) return 0xE7C7;
    const auto& ranges = StandardIndexes::Get().Gb18030Ranges();
    // LONG_MAX as the second half sorts the key after any range that starts at this very pointer,
    // so the range just before the result is the one that holds it.
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), std::pair(pointer, LONG_MAX));
    if (after == ranges.begin()) return std::nullopt;
    const auto& [offset, codePointOffset] = *(after - 1);
    // Inside a range, code points run in step with pointers: with a range (36, 0xA5), pointer 38
    // gives 0xA7.
    return char32_t(codePointOffset + pointer - offset);
}

// Reads one-, two- and four-byte sequences. A field of 0 means that byte is not held yet, which
// works because a held byte is at least 0x30.
struct Gb18030 {
    const Index& index = IndexNamed("gb18030");
    int first = 0, second = 0, third = 0;
    Result Handle(Queue& queue, int byte) {
        if (byte == kEndOfQueue && first == 0 && second == 0 && third == 0) return Finished();
        // The end inside a sequence is one error however many bytes were held. With the fields
        // cleared, the next turn reads the end again and finishes.
        if (byte == kEndOfQueue) {
            first = second = third = 0;
            return Error();
        }
        // The fullest state is tested first, since first and second are still set when third is.
        if (third != 0) {
            if (!In(byte, 0x30, 0x39)) {
                // Only the lead byte is lost to the error. For 81 30 81 41, the 30 is read again
                // as the digit 0, and 81 41 as a two-byte sequence.
                queue.Restore({second, third, byte});
                first = second = third = 0;
                return Error();
            }
            // A number in mixed radix: 126 leads' worth of 10 x 126 x 10 codes, the last byte
            // counting ones. 90 30 81 30 gives 15 x 12600 = 189000.
            const auto codePoint = RangesCodePoint(((first - 0x81) * (10L * 126 * 10)) +
                                                   ((second - 0x30) * (10 * 126)) +
                                                   ((third - 0x81) * 10) + byte - 0x30);
            first = second = third = 0;
            if (!codePoint) return Error();
            return Emit(*codePoint);
        }
        if (second != 0) {
            if (In(byte, 0x81, 0xFE)) {
                third = byte;
                return Continue();
            }
            queue.Restore({second, byte});
            first = second = 0;
            return Error();
        }
        if (first != 0) {
            if (In(byte, 0x30, 0x39)) {
                second = byte;
                return Continue();
            }
            const int lead = first;
            first = 0;
            std::optional<long> pointer;
            // Trail bytes skip 0x7F, so the offset grows by one after it to keep pointers
            // unbroken: 0x7E gives 62 and 0x80 gives 63. That makes 190 trails to a lead.
            const int offset = byte < 0x7F ? 0x40 : 0x41;
            if (In(byte, 0x40, 0x7E) || In(byte, 0x80, 0xFE))
                pointer = (lead - 0x81) * 190 + (byte - offset);
            const auto codePoint = pointer ? IndexCodePoint(index, *pointer) : std::nullopt;
            if (codePoint) return Emit(*codePoint);
            // An ASCII byte after a bad lead is read again as itself, so a stray lead cannot
            // swallow a '<' or a quote. Any other byte is consumed in the same error.
            if (IsAscii(byte)) queue.Restore({byte});
            return Error();
        }
        if (IsAscii(byte)) return Emit(char32_t(byte));
        if (byte == 0x80) return Emit(0x20AC);
        if (In(byte, 0x81, 0xFE)) {
            first = byte;
            return Continue();
        }
        return Error();
    }
};

// One or two bytes to a character. A lead of 0 means none is held.
struct Big5 {
    const Index& index = IndexNamed("big5");
    int lead = 0;
    Result Handle(Queue& queue, int byte) {
        if (byte == kEndOfQueue && lead != 0) {
            lead = 0;
            return Error();
        }
        if (byte == kEndOfQueue) return Finished();
        if (lead != 0) {
            const int l = lead;
            std::optional<long> pointer;
            lead = 0;
            // Trails come in two runs, 0x40 to 0x7E (63 of them) and 0xA1 to 0xFE (94), hence 157
            // to a lead. The offset 0x62 makes 0xA1 follow on as 63.
            const int offset = byte < 0x7F ? 0x40 : 0x62;
            if (In(byte, 0x40, 0x7E) || In(byte, 0xA1, 0xFE))
                pointer = (l - 0x81) * 157 + (byte - offset);
            // These four pointers stand for a letter with a combining mark, two code points, which
            // an index of single code points cannot hold. 1133 is 88 62: 7 x 157 + 34.
            if (pointer == 1133) return Emit(0x00CA, 0x0304);
            if (pointer == 1135) return Emit(0x00CA, 0x030C);
            if (pointer == 1164) return Emit(0x00EA, 0x0304);
            if (pointer == 1166) return Emit(0x00EA, 0x030C);
            const auto codePoint = pointer ? IndexCodePoint(index, *pointer) : std::nullopt;
            if (codePoint) return Emit(*codePoint);
            if (IsAscii(byte)) queue.Restore({byte});
            return Error();
        }
        if (IsAscii(byte)) return Emit(char32_t(byte));
        if (In(byte, 0x81, 0xFE)) {
            lead = byte;
            return Continue();
        }
        return Error();
    }
};

// Two-byte sequences use jis0208. A 0x8E prefix gives half-width katakana, and a 0x8F prefix
// starts a three-byte sequence in jis0212.
struct EucJp {
    const Index& jis0208Index = IndexNamed("jis0208");
    const Index& jis0212Index = IndexNamed("jis0212");
    // Set once 0x8F and a valid second byte are read; remembers the prefix after lead has been
    // overwritten.
    bool jis0212 = false;
    int lead = 0;
    Result Handle(Queue& queue, int byte) {
        if (byte == kEndOfQueue && lead != 0) {
            lead = 0;
            return Error();
        }
        if (byte == kEndOfQueue) return Finished();
        // Must come before the general lead case, which would clear lead and call the pair an
        // error. 8E B1 gives U+FF71.
        if (lead == 0x8E && In(byte, 0xA1, 0xDF)) {
            lead = 0;
            return Emit(0xFF61 - 0xA1 + byte);
        }
        // The second byte takes the prefix's place as lead, so the third byte goes through the
        // same two-byte arithmetic below, only with the other index.
        if (lead == 0x8F && In(byte, 0xA1, 0xFE)) {
            jis0212 = true;
            lead = byte;
            return Continue();
        }
        if (lead != 0) {
            const int l = lead;
            lead = 0;
            std::optional<char32_t> codePoint;
            // A lead of 0x8E or 0x8F that gets here had an unsuitable byte after it; it fails this
            // test and ends as an error.
            if (In(l, 0xA1, 0xFE) && In(byte, 0xA1, 0xFE))
                codePoint = IndexCodePoint(jis0212 ? jis0212Index : jis0208Index,
                                           (l - 0xA1) * 94 + byte - 0xA1);
            // Cleared whether or not a code point was found, or the next two-byte character would
            // be looked up in jis0212.
            jis0212 = false;
            if (codePoint) return Emit(*codePoint);
            if (IsAscii(byte)) queue.Restore({byte});
            return Error();
        }
        if (IsAscii(byte)) return Emit(char32_t(byte));
        if (byte == 0x8E || byte == 0x8F || In(byte, 0xA1, 0xFE)) {
            lead = byte;
            return Continue();
        }
        return Error();
    }
};

// The one decoder here whose reading of a byte depends on an earlier escape sequence: ESC and two
// more bytes switch the character set until the next switch.
struct Iso2022Jp {
    const Index& index = IndexNamed("jis0208");
    enum State { kAscii, kRoman, kKatakana, kLeadByte, kTrailByte, kEscapeStart, kEscape };
    // state is what the next byte is read as; outputState is the set last switched to, where a
    // failed escape returns.
    State state = kAscii, outputState = kAscii;
    int lead = 0;
    // True from a completed escape until a character or an error follows it, so that two escapes
    // with nothing between them can be told.
    bool output = false;
    Result Handle(Queue& queue, int byte) {
        // Shift out, shift in and ESC are no characters in this encoding, though they are ASCII.
        const bool character = IsAscii(byte) && byte != 0x0E && byte != 0x0F && byte != 0x1B;
        switch (state) {
            case kAscii:
                if (byte == 0x1B) return EscapeStart();
                // The comma clears output before the result is made; the same form is used in the
                // states below.
                if (character) return output = false, Emit(char32_t(byte));
                if (byte == kEndOfQueue) return Finished();
                return output = false, Error();
            case kRoman:
                if (byte == 0x1B) return EscapeStart();
                if (byte == 0x5C) return output = false, Emit(0x00A5);
                if (byte == 0x7E) return output = false, Emit(0x203E);
                if (character) return output = false, Emit(char32_t(byte));
                if (byte == kEndOfQueue) return Finished();
                return output = false, Error();
            case kKatakana:
                if (byte == 0x1B) return EscapeStart();
                if (In(byte, 0x21, 0x5F)) return output = false, Emit(0xFF61 - 0x21 + byte);
                if (byte == kEndOfQueue) return Finished();
                return output = false, Error();
            case kLeadByte:
                if (byte == 0x1B) return EscapeStart();
                if (In(byte, 0x21, 0x7E)) {
                    // Cleared already at the lead byte, so the trail byte's results need not touch
                    // it.
                    output = false;
                    lead = byte;
                    state = kTrailByte;
                    return Continue();
                }
                if (byte == kEndOfQueue) return Finished();
                return output = false, Error();
            case kTrailByte:
                if (byte == 0x1B) {
                    // The unfinished character is the error. The ESC is already consumed, so the
                    // state moves straight on to the byte after it.
                    state = kEscapeStart;
                    return Error();
                }
                if (In(byte, 0x21, 0x7E)) {
                    state = kLeadByte;
                    // 94 x 94 cells, both bytes counted from 0x21. A pair without a code point is
                    // one error with both bytes consumed.
                    const auto codePoint = IndexCodePoint(index, (lead - 0x21) * 94 + byte - 0x21);
                    if (!codePoint) return Error();
                    return Emit(*codePoint);
                }
                if (byte == kEndOfQueue) {
                    state = kLeadByte;
                    // Restore passes over the end mark, so this puts nothing back; the next turn
                    // reads the end again in kLeadByte and finishes.
                    queue.Restore({byte});
                    return Error();
                }
                state = kLeadByte;
                return Error();
            case kEscapeStart:
                if (byte == 0x24 || byte == 0x28) {
                    lead = byte;
                    state = kEscape;
                    return Continue();
                }
                // The ESC alone becomes the error, and this byte is read again in the set that was
                // in force.
                if (byte != kEndOfQueue) queue.Restore({byte});
                output = false;
                state = outputState;
                return Error();
            case kEscape: {
                const int l = lead;
                lead = 0;
                std::optional<State> next;
                // The pairs accepted after ESC: "(B" is ASCII, "(J" Roman, "(I" katakana, and "$@"
                // or "$B" the two-byte set.
                if (l == 0x28 && byte == 0x42) next = kAscii;
                if (l == 0x28 && byte == 0x4A) next = kRoman;
                if (l == 0x28 && byte == 0x49) next = kKatakana;
                if (l == 0x24 && (byte == 0x40 || byte == 0x42)) next = kLeadByte;
                if (next) {
                    state = outputState = *next;
                    // The old flag has to be read before it is set. ESC ( J ESC ( B gives one
                    // error, at the second escape, because nothing was written after the first;
                    // the switch still takes effect.
                    const bool was = output;
                    output = true;
                    return was ? Error() : Continue();
                }
                // After an unknown escape the bytes behind ESC are read as text: ESC ( X in ASCII
                // gives an error, then "(X".
                if (byte == kEndOfQueue)
                    queue.Restore({l});
                else
                    queue.Restore({l, byte});
                output = false;
                state = outputState;
                return Error();
            }
        }
        return Error();
    }
    // Leaves outputState and output as they are: a failed escape needs the first, a completed one
    // the second.
    Result EscapeStart() {
        state = kEscapeStart;
        return Continue();
    }
};

// Single bytes for ASCII and half-width katakana, two bytes for the rest.
struct ShiftJis {
    const Index& index = IndexNamed("jis0208");
    int lead = 0;
    Result Handle(Queue& queue, int byte) {
        if (byte == kEndOfQueue && lead != 0) {
            lead = 0;
            return Error();
        }
        if (byte == kEndOfQueue) return Finished();
        if (lead != 0) {
            const int l = lead;
            std::optional<long> pointer;
            lead = 0;
            const int offset = byte < 0x7F ? 0x40 : 0x41;
            // Leads also come in two runs. 0x9F gives 30 and 0xE0 gives 31, so pointers go on
            // without a gap, 188 trails to a lead.
            const int leadOffset = l < 0xA0 ? 0x81 : 0xC1;
            if (In(byte, 0x40, 0x7E) || In(byte, 0x80, 0xFC))
                pointer = (l - leadOffset) * 188 + byte - offset;
            // Leads 0xF0 to 0xF9 map by arithmetic to the private use area, before any lookup: F0
            // 40 is 47 x 188 = 8836, U+E000, and F9 FC is 10715, U+E757.
            if (pointer && In(int(*pointer), 8836, 10715))
                return Emit(char32_t(0xE000 - 8836 + *pointer));
            const auto codePoint = pointer ? IndexCodePoint(index, *pointer) : std::nullopt;
            if (codePoint) return Emit(*codePoint);
            if (IsAscii(byte)) queue.Restore({byte});
            return Error();
        }
        // 0x80 passes through as U+0080, unlike in Gb18030, where it is the euro sign.
        if (IsAscii(byte) || byte == 0x80) return Emit(char32_t(byte));
        if (In(byte, 0xA1, 0xDF)) return Emit(0xFF61 - 0xA1 + byte);
        if (In(byte, 0x81, 0x9F) || In(byte, 0xE0, 0xFC)) {
            lead = byte;
            return Continue();
        }
        return Error();
    }
};

// Follows the same steps as Big5, with one unbroken run of trail bytes.
struct EucKr {
    const Index& index = IndexNamed("euc-kr");
    int lead = 0;
    Result Handle(Queue& queue, int byte) {
        if (byte == kEndOfQueue && lead != 0) {
            lead = 0;
            return Error();
        }
        if (byte == kEndOfQueue) return Finished();
        if (lead != 0) {
            const int l = lead;
            std::optional<long> pointer;
            lead = 0;
            // No gap is skipped here: 0x41 to 0xFE is 190 trails, and a cell without a character
            // has to be a null in the index. B0 A1 gives 47 x 190 + 96 = 9026.
            if (In(byte, 0x41, 0xFE)) pointer = (l - 0x81) * 190 + (byte - 0x41);
            const auto codePoint = pointer ? IndexCodePoint(index, *pointer) : std::nullopt;
            if (codePoint) return Emit(*codePoint);
            if (IsAscii(byte)) queue.Restore({byte});
            return Error();
        }
        if (IsAscii(byte)) return Emit(char32_t(byte));
        if (In(byte, 0x81, 0xFE)) {
            lead = byte;
            return Continue();
        }
        return Error();
    }
};

// Builds code units from byte pairs and joins surrogate pairs. bigEndian has no default and must
// be given.
struct Utf16 {
    bool bigEndian;
    // Optional and not 0 for none, since 0x00 is an ordinary byte here, as in 41 00 for 'A'.
    std::optional<int> leadByte;
    std::optional<int> leadSurrogate;
    Result Handle(Queue& queue, int byte) {
        // A held surrogate and a held odd byte together make a single error.
        if (byte == kEndOfQueue && (leadByte || leadSurrogate)) {
            leadByte.reset();
            leadSurrogate.reset();
            return Error();
        }
        if (byte == kEndOfQueue) return Finished();
        if (!leadByte) {
            leadByte = byte;
            return Continue();
        }
        const int codeUnit = bigEndian ? (*leadByte << 8) + byte : (byte << 8) + *leadByte;
        leadByte.reset();
        if (leadSurrogate) {
            const int lead = *leadSurrogate;
            leadSurrogate.reset();
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            if (In(codeUnit, 0xDC00, 0xDFFF))
                return Emit(char32_t(0x10000 + ((lead - 0xD800) << 10) + (codeUnit - 0xDC00)));
            // The unit after an unpaired lead surrogate is put back in the byte order it was read
            // in, since it may be a character or start a pair of its own: D800 0041 gives U+FFFD,
            // then 'A'.
            const int byte1 = codeUnit >> 8, byte2 = codeUnit & 0xFF;
            if (bigEndian)
                queue.Restore({byte1, byte2});
            else
                queue.Restore({byte2, byte1});
            return Error();
        }
        if (In(codeUnit, 0xD800, 0xDBFF)) {
            leadSurrogate = codeUnit;
            return Continue();
        }
        // A trail surrogate with no lead before it is an error by itself, both bytes consumed.
        if (In(codeUnit, 0xDC00, 0xDFFF)) return Error();
        return Emit(char32_t(codeUnit));
    }
};

// "Process a queue" with the replacement error mode. A decoder that reads on past eight turns a
// byte has gone wrong, and the run stops the program.
template <class Decoder>
std::u32string Run(Decoder decoder, std::string_view bytes) {
    Queue queue(bytes);
    std::u32string out;
    // Restored bytes cost extra turns, so the bound is a multiple of the length; the added 8
    // leaves turns for empty input to reach its end.
    for (std::size_t turn = 0; turn < 8 * bytes.size() + 8; ++turn) {
        const int byte = queue.Read();
        const Result result = decoder.Handle(queue, byte);
        if (result.kind == Result::kFinished) return out;
        if (result.kind == Result::kError) out += U'\uFFFD';
        if (result.kind == Result::kCodePoints) out += result.first;
        // A second of 0 means there is none; only Big5's four special pointers set it.
        if (result.kind == Result::kCodePoints && result.second) out += result.second;
    }
    std::fprintf(stderr, "the standard's decoder did not finish\n");
    std::abort();
}

}  // namespace standard

// The bytes decoded as the standard decodes them in the encoding of this name ("Big5",
// "UTF-16LE"); nullopt for an encoding not decoded here.
inline std::optional<std::u32string> StandardDecode(std::string_view encoding,
                                                    std::string_view bytes) {
    // Names are compared exactly, case included. Both names share one decoder here, so GBK input
    // may hold four-byte sequences too.
    if (encoding == "gb18030" || encoding == "GBK")
        return standard::Run(standard::Gb18030{}, bytes);
    if (encoding == "Big5") return standard::Run(standard::Big5{}, bytes);
    if (encoding == "EUC-JP") return standard::Run(standard::EucJp{}, bytes);
    if (encoding == "ISO-2022-JP") return standard::Run(standard::Iso2022Jp{}, bytes);
    if (encoding == "Shift_JIS") return standard::Run(standard::ShiftJis{}, bytes);
    if (encoding == "EUC-KR") return standard::Run(standard::EucKr{}, bytes);
    if (encoding == "UTF-16LE")
        return standard::Run(
            standard::Utf16{.bigEndian = false, .leadByte = {}, .leadSurrogate = {}}, bytes);
    if (encoding == "UTF-16BE")
        return standard::Run(
            standard::Utf16{.bigEndian = true, .leadByte = {}, .leadSurrogate = {}}, bytes);
    // Tells an encoding that is not covered from input that decodes to an empty string.
    return std::nullopt;
}

}  // namespace vl::html::testing
