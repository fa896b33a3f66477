#include "speech/qlSpeechControl/SpeechText.h"

#include "platform/base/text.h"

namespace vl::speech {

std::u16string JoinWord(std::u16string_view preword, std::u16string_view word,
                        std::u16string_view postword) {
    std::u16string joined;
    joined.reserve(preword.size() + word.size() + postword.size() + 2);
    if (!preword.empty()) joined.append(preword).push_back(u' ');
    joined.append(word);
    if (!postword.empty()) joined.append(u" ").append(postword);
    return joined;
}

void SubstitutionTable::Load(const std::vector<std::u16string>& pairs) {
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        const std::string key = text::ToAnsi(pairs[i]);
        // An empty key stands for the NUL character, which no text holds.
        if (key.empty() || key.front() == '\0') continue;
        replacements_[static_cast<unsigned char>(key.front())] = text::ToAnsi(pairs[i + 1]);
    }
}

std::string SubstitutionTable::Apply(std::string_view ansi) const {
    std::string out;
    out.reserve(ansi.size());
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        const char c = ansi[i];
        if (const auto& replacement = replacements_[static_cast<unsigned char>(c)]) {
            out += *replacement;
        } else if (c == '-' && i + 1 < ansi.size() && ansi[i + 1] >= '0' && ansi[i + 1] <= '9') {
            out += " minus ";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace vl::speech
