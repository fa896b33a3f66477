// The context lookup of one pronunciation list: which words of a request an entry of the active
// section matches, and which pronunciation each word gets.
//
// At every start position the entries are tried from the longest context to the shortest, in
// list order within a length. An entry matches where each of its words matches the request's
// word at that offset (blanks trimmed, case ignored, invalid end characters stripped). Its score
// counts every comparison and stripping step of the match, cumulated over its words, so an exact
// single word scores 1 and an exact two-word context 1 + 2. A word takes the pronunciation of the
// matching entry with the lowest score (the first such entry at equal scores); context words
// whose pronunciation is the word itself are never taken.
//
// Only entries whose first word can match the word at a position are tried there: they are
// found through an index of lower-cased first words, so a lookup costs time in proportion to
// the words, not to words times entries.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "speech/qlSpeechControl/PronunciationList.h"
#include "speech/qlSpeechControl/PronunciationWords.h"

namespace vl::speech {

class PronunciationLookup {
public:
    // `results` gets, per text, the pronunciation of a matched word, else the text trimmed of
    // blanks. Answers whether any word matched.
    bool Lookup(const PronunciationList& list, const ValidCharacters& valid,
                const std::vector<std::string>& texts, std::vector<std::string>& results);

private:
    // An entry by its place in the active section (a restored copy of the list keeps places).
    struct Candidate {
        int length;
        std::size_t position;  // in the list of its length
    };
    void Index(const PronunciationList& list);
    // `lower` is the word lower-cased.
    std::vector<Candidate> CandidatesFor(std::string_view word, const std::string& lower,
                                         const ValidCharacters& valid) const;

    std::unordered_map<std::string, std::vector<Candidate>> byFirstWord_;
    bool indexed_ = false;
    unsigned long indexedGeneration_ = 0;
};

}  // namespace vl::speech
