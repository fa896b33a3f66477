/*
 * Turns the lines of a pronunciation file into sections of entries, edits and lists the active
 * section, and writes everything back as text. Load parses each entry line into a bucket keyed by
 * context length, and WrittenForm reverses that by walking the section names in first-seen order.
 * Sections are created in one helper, which keeps the map and the order list in step. Operations
 * that change content or the active section take a fresh generation number, so an index built from
 * the entries can be recognised as stale.
 */
#include "speech/qlSpeechControl/PronunciationList.h"

#include <atomic>

#include "platform/base/text.h"
#include "speech/qlSpeechControl/PronunciationWords.h"

namespace vl::speech {
namespace {

constexpr std::string_view kDiv = ";div;";

bool IsHeader(std::string_view line) {
    return !line.empty() && line.front() == '[' && line.back() == ']';
}

// Yields one piece more than there are separators, so an empty text gives one empty piece and
// never an empty vector. "a;div;b" gives "a" and "b"; "a;div;" gives "a" and "".
std::vector<std::string> SplitAtDiv(std::string_view text) {
    std::vector<std::string> pieces;
    for (;;) {
        const auto at = text.find(kDiv);
        pieces.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + kDiv.size());
    }
}

std::string JoinWithDiv(const std::vector<std::string>& pieces) {
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) joined += kDiv;
        joined += pieces[i];
    }
    return joined;
}

// An entry line split at its last "=", with its context length.
std::pair<int, PronunciationEntry> ParseEntry(std::string_view line, std::size_t equals) {
    const std::string_view words = line.substr(0, equals);
    const std::string_view pronunciations = line.substr(equals + 1);
    PronunciationEntry entry;
    if (words.empty()) {
        entry.keptLine = std::string(line);
        return {0, std::move(entry)};
    }
    // Only the words part decides whether the line is a context. "a=b;div;c" is therefore a single
    // pair whose pronunciation is "b;div;c", and it is written back the same.
    if (words.find(kDiv) == std::string_view::npos) {
        entry.words = {std::string(words)};
        entry.pronunciations = {std::string(pronunciations)};
        return {1, std::move(entry)};
    }
    entry.words = SplitAtDiv(words);
    entry.pronunciations = SplitAtDiv(pronunciations);
    // "a;div;b=x" has two words but one pronunciation, so it goes under -1, a key no real context
    // length can take.
    if (entry.words.size() != entry.pronunciations.size()) {
        // Not a context this system can speak; the line stays in the file as the user wrote it.
        PronunciationEntry kept;
        kept.keptLine = std::string(line);
        return {-1, std::move(kept)};
    }
    const int length = static_cast<int>(entry.words.size());
    return {length, std::move(entry)};
}

std::string DisplayText(const std::vector<std::string>& pieces) {
    std::string text;
    for (const auto& piece : pieces)
        text.append(piece).push_back(' ');
    return text;
}

}  // namespace

void PronunciationList::Clear() {
    sections_.clear();
    order_.clear();
    Changed();
}

void PronunciationList::Load(const std::vector<std::string>& lines, bool resetActive) {
    Changed();
    if (resetActive) active_.clear();
    // Stays valid while further sections are added, because inserting into a std::map does not
    // move its elements.
    PronunciationSection* current = nullptr;
    for (const std::string& line : lines) {
        if (!line.empty() && line.front() == '#') continue;
        // Tested before the "=" split, so "[a=b]" is a header and not an entry.
        if (IsHeader(line)) {
            current = &Section(line);
            current->clear();  // a header met again starts its section afresh
            if (resetActive && active_.empty()) active_ = line;
            continue;
        }
        const auto equals = line.rfind('=');
        // Lines ahead of the first header and lines without "=" are dropped, as "#" lines are, so
        // the written form won't contain them.
        if (!current || equals == std::string::npos) continue;
        auto [length, entry] = ParseEntry(line, equals);
        (*current)[length].push_back(std::move(entry));
    }
}

std::string PronunciationList::WrittenForm() const {
    std::string out;
    for (const std::string& name : order_) {
        out.append(name).push_back('\n');
        // Keys ascend from -1, so kept lines come out ahead of the pairs of their section,
        // whatever their place in the file.
        for (const auto& [length, entries] : sections_.at(name)) {
            for (const PronunciationEntry& entry : entries) {
                if (entry.keptLine) {
                    out.append(*entry.keptLine);
                } else {
                    out.append(JoinWithDiv(entry.words))
                        .append("=")
                        .append(JoinWithDiv(entry.pronunciations));
                }
                out.push_back('\n');
            }
        }
    }
    return out;
}

void PronunciationList::SetActiveSection(std::string name) {
    active_ = std::move(name);
    Changed();
}

const PronunciationSection* PronunciationList::ActiveEntries() const {
    const auto it = sections_.find(active_);
    return it == sections_.end() ? nullptr : &it->second;
}

bool PronunciationList::Writable(const std::vector<std::string>& words,
                                 const std::vector<std::string>& pronunciations) {
    const auto fits = [](const std::string& text, std::string_view also) {
        return text.find(kDiv) == std::string::npos &&
               text.find_first_of(also) == std::string::npos;
    };
    for (const auto& word : words)
        if (!fits(word, "\r\n")) return false;
    // A word may hold "=" because the split is at the last one: "a=b=c" reads as word "a=b" and
    // pronunciation "c". In a pronunciation it would move the split.
    for (const auto& pronunciation : pronunciations)
        if (!fits(pronunciation, "\r\n=")) return false;
    return true;
}

// Needs at least as many pronunciations as words, since both are indexed by the same position.
// Writable is not consulted here. An empty word blanks its pronunciation too, but the pair keeps
// its position in the context.
void PronunciationList::Add(std::vector<std::string> words,
                            std::vector<std::string> pronunciations) {
    PronunciationEntry entry;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const bool given = !words[i].empty();
        entry.words.emplace_back(given ? TrimBlanks(words[i]) : "");
        entry.pronunciations.emplace_back(given ? TrimBlanks(pronunciations[i]) : "");
    }
    Section(active_)[static_cast<int>(words.size())].push_back(std::move(entry));
    Changed();
}

bool PronunciationList::Remove(const std::vector<std::string>& words) {
    const auto section = sections_.find(active_);
    if (section == sections_.end()) return false;
    const auto length = section->second.find(static_cast<int>(words.size()));
    if (length == section->second.end()) return false;
    auto& entries = length->second;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // The size check comes first because kept entries have no words to index.
        bool same = it->words.size() == words.size();
        for (std::size_t k = 0; same && k < words.size(); ++k)
            same = text::AnsiLower(TrimBlanks(words[k])) == text::AnsiLower(it->words[k]);
        if (same) {
            // Erasing invalidates the iterators the loop runs on, so the method returns at once.
            entries.erase(it);
            Changed();
            return true;
        }
    }
    return false;
}

std::vector<PronunciationDisplayItem> PronunciationList::Display() const {
    std::map<std::string, PronunciationDisplayItem> byKey;
    if (const PronunciationSection* section = ActiveEntries()) {
        for (const auto& [length, entries] : *section) {
            for (const PronunciationEntry& entry : entries) {
                PronunciationDisplayItem item{DisplayText(entry.words),
                                              DisplayText(entry.pronunciations)};
                // Later means a longer context, or a later place within the same length. The word
                // "new york" and the context "new", "york" both give the key "new york ", so the
                // context's item is the one shown.
                byKey[text::AnsiLower(item.word)] = std::move(item);
            }
        }
    }
    std::vector<PronunciationDisplayItem> items;
    items.reserve(byKey.size());
    for (auto& [key, item] : byKey)
        items.push_back(std::move(item));
    return items;
}

void PronunciationList::Changed() {
    // One counter serves all lists, so two lists changed separately never share a number; it is
    // atomic so that this also holds across threads. The first number given is 1, leaving 0 to a
    // list that has never changed.
    static std::atomic<unsigned long> last{0};
    generation_ = ++last;
}

PronunciationSection& PronunciationList::Section(const std::string& name) {
    const auto [it, created] = sections_.try_emplace(name);
    // Recording the name only on creation keeps each section once in the order list, which
    // WrittenForm relies on when it looks the names up with at().
    if (created) order_.push_back(name);
    return it->second;
}

}  // namespace vl::speech
