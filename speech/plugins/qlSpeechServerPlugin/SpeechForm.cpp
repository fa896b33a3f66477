/*
 * Turns the parts of a speech request into one form body. Callers escape the voice and the site
 * with escapeParameter, while BuildSpeechText escapes the words itself. BuildSpeechForm only joins
 * finished pieces, so escaping there again would spoil them.
 */
#include "speech/plugins/qlSpeechServerPlugin/SpeechForm.h"

#include <cstdio>

namespace vl::speech {
namespace {

bool StaysAsItIs(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

}  // namespace

std::string escapeParameter(std::string_view utf8Text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : utf8Text) {
        // A plain char may be negative, which would index outside kHex. The two bytes C3 A9 of one
        // accented letter become "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        if (StaysAsItIs(byte)) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
    }
    return escaped;
}

std::string BuildSpeechText(const std::vector<std::string>& words, long session, bool bookmarks) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (bookmarks) {
            char mark[64];
            // Session 7 and word 2 give mark="007:2". Even two 20-character numbers make only 60
            // characters, so the buffer suffices.
            std::snprintf(mark, sizeof mark, "<bookmark mark=\"%03ld:%zu\"/>", session, i);
            text += mark;
        } else if (i > 0) {
            text += '+';
        }
        text += escapeParameter(words[i]);
    }
    return text;
}

std::string SpeedText(long speed) {
    return speed <= 0 ? "50" : std::to_string(speed);
}

std::string BuildSpeechForm(std::string_view voiceName, std::string_view speedText,
                            std::string_view site, std::string_view text) {
    std::string form = "voiceName=";
    form += voiceName;
    form += "&speedValue=";
    form += speedText;
    if (!site.empty()) {
        form += "&VL=";
        form += site;
    }
    form += "&text=";
    form += text;
    return form;
}

}  // namespace vl::speech
