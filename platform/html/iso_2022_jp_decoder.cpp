// The ISO-2022-JP decoder: escapes (ESC and two bytes) switch between ASCII, JIS-Roman, half-width
// katakana and the pairs of index jis0208. An escape right after another, with nothing read
// between them, is an error; so is a byte the state has no character for.
#include <optional>
#include <utility>

#include "platform/html/byte_decoder.h"
#include "platform/html/multi_byte_indexes.h"

namespace vl::html::detail {
namespace {

constexpr Byte kEscape = 0x1B;

class Iso2022JpDecoder {
public:
    Handled Handle(Byte byte) {
        switch (state_) {
            case State::Ascii:
                return Ascii(byte);
            case State::Roman:
                return Roman(byte);
            case State::Katakana:
                return Katakana(byte);
            case State::LeadByte:
                return LeadByte(byte);
            case State::TrailByte:
                return TrailByte(byte);
            case State::EscapeStart:
                return EscapeStart(byte);
            case State::Escape:
                return Escape(byte);
        }
        return Handled::Error();
    }

private:
    enum class State { Ascii, Roman, Katakana, LeadByte, TrailByte, EscapeStart, Escape };

    // Shift out, shift in and escape are never characters.
    static bool IsCharacterByte(Byte byte) {
        return IsAsciiByte(byte) && byte != 0x0E && byte != 0x0F && byte != kEscape;
    }

    Handled Ascii(Byte byte) {
        if (byte == kEscape) return StartEscape();
        if (byte == kEndOfQueue) return Handled::Finished();
        output_ = false;
        if (IsCharacterByte(byte)) return Handled::CodePoint(char32_t(byte));
        return Handled::Error();
    }

    // JIS X 0201 Roman: ASCII but for the yen sign and the overline.
    Handled Roman(Byte byte) {
        if (byte == kEscape) return StartEscape();
        if (byte == kEndOfQueue) return Handled::Finished();
        output_ = false;
        if (byte == 0x5C) return Handled::CodePoint(U'\u00A5');
        if (byte == 0x7E) return Handled::CodePoint(U'\u203E');
        if (IsCharacterByte(byte)) return Handled::CodePoint(char32_t(byte));
        return Handled::Error();
    }

    Handled Katakana(Byte byte) {
        if (byte == kEscape) return StartEscape();
        if (byte == kEndOfQueue) return Handled::Finished();
        output_ = false;
        if (InRange(byte, 0x21, 0x5F)) return Handled::CodePoint(char32_t(0xFF61 - 0x21 + byte));
        return Handled::Error();
    }

    Handled LeadByte(Byte byte) {
        if (byte == kEscape) return StartEscape();
        if (byte == kEndOfQueue) return Handled::Finished();
        output_ = false;
        if (InRange(byte, 0x21, 0x7E)) {
            lead_ = byte;
            state_ = State::TrailByte;
            return Handled::Continue();
        }
        return Handled::Error();
    }

    Handled TrailByte(Byte byte) {
        if (byte == kEscape) {
            state_ = State::EscapeStart;
            return Handled::Error();
        }
        // At the end, the lead alone is an error, and the end is read again in the lead state.
        state_ = State::LeadByte;
        if (!InRange(byte, 0x21, 0x7E)) return Handled::Error();
        const char16_t codePoint =
            Jis0208IndexCodePoint(std::size_t((lead_ - 0x21) * 94 + byte - 0x21));
        if (codePoint == 0) return Handled::Error();
        return Handled::CodePoint(codePoint);
    }

    Handled StartEscape() {
        state_ = State::EscapeStart;
        return Handled::Continue();
    }

    Handled EscapeStart(Byte byte) {
        if (byte == 0x24 || byte == 0x28) {
            lead_ = byte;
            state_ = State::Escape;
            return Handled::Continue();
        }
        output_ = false;
        state_ = outputState_;
        return Handled::Error(byte == kEndOfQueue ? 0 : 1);
    }

    Handled Escape(Byte byte) {
        const Byte lead = std::exchange(lead_, 0);
        std::optional<State> state;
        if (lead == 0x28 && byte == 0x42) state = State::Ascii;
        if (lead == 0x28 && byte == 0x4A) state = State::Roman;
        if (lead == 0x28 && byte == 0x49) state = State::Katakana;
        if (lead == 0x24 && (byte == 0x40 || byte == 0x42)) state = State::LeadByte;
        if (state) {
            state_ = outputState_ = *state;
            // Two escapes with nothing between them: the second is an error.
            if (std::exchange(output_, true)) return Handled::Error();
            return Handled::Continue();
        }
        // Not an escape: its second byte, and this one, are read again in the state before it.
        output_ = false;
        state_ = outputState_;
        return Handled::Error(byte == kEndOfQueue ? 1 : 2);
    }

    State state_ = State::Ascii;
    State outputState_ = State::Ascii;  // the state the last escape chose
    Byte lead_ = 0;
    bool output_ = false;  // an escape was the last thing read
};

}  // namespace

std::string Iso2022JpAsUtf8(std::string_view bytes) {
    return RunDecoder(Iso2022JpDecoder{}, bytes);
}

}  // namespace vl::html::detail
