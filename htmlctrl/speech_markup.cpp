/*
 * Copies text into a speech string and writes the five characters that markup uses as entities.
 * escapeSpeechText reserves room and leaves the work to appendEscapedSpeechText, which goes over
 * the text once.
 */
#include "htmlctrl/speech_markup.h"

namespace vl::htmlctrl {

std::u16string escapeSpeechText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    appendEscapedSpeechText(out, text);
    return out;
}

void appendEscapedSpeechText(std::u16string& out, std::u16string_view text) {
    // Runs of characters that need no entity are copied whole: most words have none.
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::u16string_view entity;
        switch (text[at]) {
            case u'&':
                entity = u"&amp;";
                break;
            case u'<':
                entity = u"&lt;";
                break;
            case u'>':
                entity = u"&gt;";
                break;
            case u'"':
                entity = u"&quot;";
                break;
            case u'\'':
                entity = u"&apos;";
                break;
            default:
                continue;
        }
        // For "a&b" the run "a" and the entity go out at index 1, from becomes 2, and the append
        // after the loop adds "b".
        out.append(text.substr(from, at - from));
        out.append(entity);
        from = at + 1;
    }
    out.append(text.substr(from));
}

}  // namespace vl::htmlctrl
