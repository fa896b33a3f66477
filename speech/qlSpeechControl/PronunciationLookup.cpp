/*
 * Finds the pronunciation of each word of a request in two stages. Lookup has Index map
 * lower-cased first words to entry places, then asks CandidatesFor which entries could start at
 * each word and compares only those in full. The best score per word decides which pronunciation
 * is copied into the results at the end.
 */
#include "speech/qlSpeechControl/PronunciationLookup.h"

#include <algorithm>

#include "platform/base/text.h"

namespace vl::speech {

void PronunciationLookup::Index(const PronunciationList& list) {
    // The stored places are reused while the generation stays the same, so whatever alters the
    // active section must change the generation too, or candidates would point at other entries.
    if (indexed_ && indexedGeneration_ == list.generation()) return;
    byFirstWord_.clear();
    if (const PronunciationSection* section = list.ActiveEntries()) {
        for (const auto& [length, entries] : *section) {
            if (length < 1) continue;  // entries without pairs never match
            for (std::size_t i = 0; i < entries.size(); ++i)
                byFirstWord_[text::AnsiLower(entries[i].words.front())].push_back({length, i});
        }
    }
    indexed_ = true;
    indexedGeneration_ = list.generation();
}

// An entry's first word matches `word` only if it equals, without case, one of the cores that
// stripping the word's end characters passes through.
std::vector<PronunciationLookup::Candidate> PronunciationLookup::CandidatesFor(
    std::string_view word, const std::string& lower, const ValidCharacters& valid) const {
    std::vector<Candidate> found;
    std::string_view core = word;
    for (;;) {
        const auto offset = static_cast<std::size_t>(core.data() - word.data());
        // Lower-casing has to keep every character at its byte offset, since the core's place in
        // `word` is used to cut the same piece out of `lower`.
        const auto it = byFirstWord_.find(lower.substr(offset, core.size()));
        if (it != byFirstWord_.end())
            found.insert(found.end(), it->second.begin(), it->second.end());
        if (StripEndCharacter(core, valid) == Stripped::Nothing) break;
    }
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.length != b.length ? a.length > b.length : a.position < b.position;
    });
    return found;
}

bool PronunciationLookup::Lookup(const PronunciationList& list, const ValidCharacters& valid,
                                 const std::vector<std::string>& texts,
                                 std::vector<std::string>& results) {
    Index(list);
    const PronunciationSection* section = list.ActiveEntries();
    const std::size_t n = texts.size();
    std::vector<std::string_view> words(n);
    std::vector<std::string> lowerWords(n);
    for (std::size_t i = 0; i < n; ++i) {
        words[i] = TrimBlanks(texts[i]);
        lowerWords[i] = text::AnsiLower(words[i]);
    }
    std::vector<int> scores(n, 0);
    std::vector<const std::string*> pronunciations(n, nullptr);

    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        // This also covers a list without an active section: Index then leaves the map empty, so
        // the null `section` is not dereferenced below.
        if (byFirstWord_.empty()) break;
        for (const Candidate& candidate : CandidatesFor(words[i], lowerWords[i], valid)) {
            const auto length = static_cast<std::size_t>(candidate.length);
            // The context would run past the last word: with 3 words, a length of 2 at i = 2 gives
            // 4 > 3. Shorter candidates come later and are still tried.
            if (i + length > n) continue;
            const PronunciationEntry& entry = section->at(candidate.length)[candidate.position];
            int counter = 0, score = 0;
            bool matches = true;
            for (std::size_t k = 0; matches && k < length; ++k) {
                MatchStripped(words[i + k], entry.words[k], text, counter, valid);
                // Case is ignored here rather than in MatchStripped: `text` is the word with its
                // core swapped for the entry's word, so "Hello," still matches "hello" when the
                // comma is an invalid character.
                matches = lowerWords[i + k] == text::AnsiLower(text);
                score += counter;
            }
            if (!matches) continue;
            for (std::size_t k = 0; k < length; ++k) {
                if (entry.pronunciations[k] == entry.words[k]) continue;
                // 0 means nothing was taken yet, as a match scores at least 1. An exact two-word
                // context (score 3) gives way to a later exact single word (score 1); the strict
                // comparison keeps the earlier entry at equal scores.
                if (scores[i + k] == 0 || score < scores[i + k]) {
                    scores[i + k] = score;
                    pronunciations[i + k] = &entry.pronunciations[k];
                }
            }
        }
    }

    // `words` still views the characters of `texts`, so `results` must not be the same vector.
    results.clear();
    results.reserve(n);
    bool any = false;
    for (std::size_t i = 0; i < n; ++i) {
        any = any || scores[i] >= 1;
        results.emplace_back(scores[i] >= 1 ? std::string_view(*pronunciations[i]) : words[i]);
    }
    return any;
}

}  // namespace vl::speech
