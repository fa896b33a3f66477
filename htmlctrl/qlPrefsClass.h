// qlPrefsClass: the control's in-memory copy of html.ini, the one place its rules come from.
//
// The store keeps each section as the lines of the file, unparsed; a section is a list, a set of
// key=value lines or a set of characters only by the way a reader asks:
//
//   isListed (value, section)         a line equals the value (without case)
//   isPrefixListed (value, section)   the value begins with a line (without case)
//   getList (section, out)            the lines in file order
//   getString / getInt (section, key, out), getIntDefault, getBool (section, key, default)
//   getCharValue (section, c, out), isCharListed (section, c), anyCharListed (section, text)
//
// Loading: lines starting "//" are comments; "{space}" stands for one blank; a section with no
// line left is absent. At most 64 sections are kept and section names are read into a buffer of
// 4096 characters, as the file's readers have always had them; a limit that is hit is traced.
// Sections themselves are read whole. Section names compare without case, and when a name
// occurs twice the last one wins.
//
// Readers keep a plain pointer to the control's store (or none before they are given one) and
// ask `orNone(pointer)`: without a store every section is absent.
//
// The store belongs to the control's user-interface thread; a reload happens between lookups.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::htmlctrl {

class qlPrefsClass {
public:
    static constexpr std::size_t kMaxSections = 64;
    static constexpr std::size_t kSectionNamesBuffer = 4096;

    // The stand-in for a reader without a store: every section is absent.
    static const qlPrefsClass& none();
    static const qlPrefsClass& orNone(const qlPrefsClass* prefs) { return prefs ? *prefs : none(); }

    // Replaces the whole content with the file's (an unreadable file gives an empty store) and
    // sets the library's maxwords from [limits]. Always true.
    bool load(std::u16string_view path);
    void clear();

    bool isListed(std::u16string_view value, std::u16string_view section) const;
    bool isPrefixListed(std::u16string_view value, std::u16string_view section) const;
    // False (out untouched) when the section is absent.
    bool getList(std::u16string_view section, std::vector<std::u16string>& out) const;
    // False when the section is absent; true on a present section even without the key, in
    // which case out is left as it was (callers pre-fill their default).
    bool getString(std::u16string_view section, std::u16string_view key, std::u16string& out) const;
    // False (out untouched) when the section is absent; a missing key reads as 0.
    bool getInt(std::u16string_view section, std::u16string_view key, long& out) const;
    long getIntDefault(std::u16string_view section, std::u16string_view key, long def) const;
    bool getBool(std::u16string_view section, std::u16string_view key, bool def) const;
    // The value of the first line whose key names the character (itself, case mattering, or as
    // chr(n)); false when the section is absent, out untouched when no line names it.
    bool getCharValue(std::u16string_view section, char16_t c, std::u16string& out) const;
    // Some line, lower-cased, names the character: by its first character or as chr(n).
    bool isCharListed(std::u16string_view section, char16_t c) const;
    bool anyCharListed(std::u16string_view section, std::u16string_view text) const;

    // The section's lines without a copy, as written or lower-cased; null when it is absent.
    // For readers that ask on every word.
    const std::vector<std::u16string>* lines(std::u16string_view section) const;
    const std::vector<std::u16string>* lowerLines(std::u16string_view section) const;

    const std::u16string& path() const { return path_; }
    std::size_t count() const { return sections_.size(); }
    std::vector<std::u16string> sectionNames() const;

private:
    // A stored section, with what the lookups need of each line worked out once.
    struct Section {
        std::u16string name;
        std::vector<std::u16string> lines;
        std::vector<std::u16string> lowerLines;
        std::vector<long> listedChar;  // the character a line lists (chr(n) or its first), or -1
        std::vector<long> keyChar;     // the character a key=value line's key names, or -1
    };
    const Section* section(std::u16string_view name) const;
    // The value of the section's last key=value line for the key; nullopt when none.
    std::optional<std::u16string> lastValue(std::u16string_view name,
                                            std::u16string_view key) const;

    std::vector<Section> sections_;
    std::u16string path_;
    bool standIn_ = false;
};

// Value rules of html.ini, shared with the readers that parse lines themselves.
namespace prefs_rules {
// The leading decimal integer after optional blanks and a sign; 0 without digits.
long leadingNumber(std::u16string_view text);
// "yes"/"true" -> 1, "no"/"false" -> 0 (any case), anything else -> -1.
int booleanWord(std::u16string_view text);
// The code of a "chr(n)" form (any case, at least one digit, digits only), low 16 bits;
// -1 for anything else.
long chrCode(std::u16string_view text);
}  // namespace prefs_rules

}  // namespace vl::htmlctrl
