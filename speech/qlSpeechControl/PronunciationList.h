// A pronunciation file in memory: sections (a header line "[name]", then lines of words, "=" and
// pronunciations), an active section that edits and lookups use, and the file's written form.
// Texts are ANSI, kept as written.
//
// An entry line is split at its last "="; when the words part holds ";div;", both parts are
// split there into the pairs of a context (several words spoken together). A line that gives no
// pairs (an empty words part, or parts that split into different numbers of pieces) is kept as
// read and written back unchanged.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::speech {

struct PronunciationEntry {
    std::vector<std::string> words;           // one per context position
    std::vector<std::string> pronunciations;  // as many as words
    std::optional<std::string> keptLine;      // the line of an entry without pairs
};

// Entries by context length (the number of words; 0 and -1 hold the entries without pairs), in
// the order they were read or added.
using PronunciationSection = std::map<int, std::vector<PronunciationEntry>>;

// An item of the pronunciation editor's list: each word and each pronunciation followed by one
// blank.
struct PronunciationDisplayItem {
    std::string word;
    std::string pronunciation;
};

class PronunciationList {
public:
    // Empties every section; the active section stays.
    void Clear();
    // Reads the lines of a file (without their line breaks) into the sections. With
    // `resetActive`, the file's first section becomes the active one.
    void Load(const std::vector<std::string>& lines, bool resetActive);
    // The written form: each section once, in the order it first appeared, its header and then
    // its entries by ascending context length; every line ends with "\n".
    std::string WrittenForm() const;

    const std::string& activeSection() const { return active_; }
    void SetActiveSection(std::string name);
    // The active section's entries; null while it has none.
    const PronunciationSection* ActiveEntries() const;

    // Whether an entry of these texts is written so that it reads back as the same pairs: no
    // text holds ";div;" or a line break, and no pronunciation holds "=" (the line is split at
    // its last "=").
    static bool Writable(const std::vector<std::string>& words,
                         const std::vector<std::string>& pronunciations);
    // Appends an entry of words.size() pairs to the active section, creating it when needed.
    void Add(std::vector<std::string> words, std::vector<std::string> pronunciations);
    // Removes the active section's first entry of that many words that the words name (each
    // trimmed of blanks, compared without case); false when there is none.
    bool Remove(const std::vector<std::string>& words);
    // The active section's entries for the editor, one per distinct lower-cased word (a later
    // entry replaces an earlier one), sorted by that key.
    std::vector<PronunciationDisplayItem> Display() const;

    // Names the active entries' content: every change gives a number never given before, so a
    // lookup can tell when its index is stale (a copy keeps the number with the same content).
    unsigned long generation() const { return generation_; }

private:
    PronunciationSection& Section(const std::string& name);

    std::map<std::string, PronunciationSection> sections_;
    std::vector<std::string> order_;  // each section once
    void Changed();

    std::string active_;
    unsigned long generation_ = 0;
};

}  // namespace vl::speech
