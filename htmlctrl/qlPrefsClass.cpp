/*
 * Reads an ini file into memory as named sections of lines and answers list, key=value and
 * character questions from that copy. load() fills sections_ and works out the lower-case form and
 * the character codes of each line in advance, so that the character lookups need no parsing. The
 * lookups start at section(), and the string, number and yes/no getters go on through lastValue()
 * and the prefs_rules parsers. Pointers handed out by section(), lines() and lowerLines() point
 * into sections_, so they end with the next load() or clear().
 */
#include "htmlctrl/qlPrefsClass.h"

#include <limits>
#include <optional>
#include <string>

#include "htmlctrl/qlDebugLogClass.h"
#include "htmlctrl/qlSwitchesClass.h"
#include "platform/base/text.h"
#include "platform/win/profile.h"

namespace vl::htmlctrl {
namespace {

constexpr std::u16string_view kSpaceMark = u"{space}";

// The search resumes just after the blank that replaced a mark, so "a{space}{space}b" becomes "a",
// two blanks and "b". The mark matches in lower case only.
std::u16string ReplaceSpaceMarks(std::u16string line) {
    for (auto at = line.find(kSpaceMark); at != std::u16string::npos;
         at = line.find(kSpaceMark, at + 1))
        line.replace(at, kSpaceMark.size(), u" ");
    return line;
}

// The size test keeps a text shorter than the prefix from matching. An empty prefix matches every
// text.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() &&
           text::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::u16string Decimal(long n) {
    return text::FromUtf8(std::to_string(n));
}

}  // namespace

namespace prefs_rules {

long leadingNumber(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // The magnitude, saturated at the largest a long of that sign holds, as the C runtime does.
    const unsigned long limit =
        negative ? 0ul - static_cast<unsigned long>(std::numeric_limits<long>::min())
                 : static_cast<unsigned long>(std::numeric_limits<long>::max());
    unsigned long magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const unsigned digit = unsigned(text[i] - u'0');
        // Tested before the multiplication, so magnitude never passes limit. With a 32-bit long,
        // 214748364 followed by 7 passes, as (2147483647 - 7) / 10 is 214748364; followed by 8 the
        // bound is 214748363 and the result saturates.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return long(magnitude);
    // The largest negative magnitude does not fit in a long, so one is taken off before the
    // conversion and again after the negation. Zero is split off because magnitude - 1 would wrap.
    return magnitude == 0 ? 0 : -long(magnitude - 1) - 1;
}

int booleanWord(std::u16string_view text) {
    if (text::EqualsNoCase(text, u"yes") || text::EqualsNoCase(text, u"true")) return 1;
    if (text::EqualsNoCase(text, u"no") || text::EqualsNoCase(text, u"false")) return 0;
    return -1;
}

long chrCode(std::u16string_view text) {
    // Six characters is the shortest form, "chr(" with one digit and ")", so the digits below are
    // never empty.
    if (text.size() < 6 || !StartsWithNoCase(text, u"chr(") || text.back() != u')') return -1;
    // Drops the four characters in front and the one at the end: "chr(65)" has 7, which leaves 2,
    // "65".
    const auto digits = text.substr(4, text.size() - 5);
    unsigned long code = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return -1;
        code = (code * 10 + unsigned(c - u'0')) & 0xFFFFFFFFu;
    }
    // Always 0 to 65535, so -1 stays free to mean no code. chr(65601) gives 65, since 65601 is
    // 65536 + 65.
    return long(code & 0xFFFF);
}

}  // namespace prefs_rules

const qlPrefsClass& qlPrefsClass::none() {
    static const qlPrefsClass standIn = [] {
        qlPrefsClass p;
        p.standIn_ = true;
        return p;
    }();
    return standIn;
}

void qlPrefsClass::clear() {
    sections_.clear();
    path_.clear();
}

std::vector<std::u16string> qlPrefsClass::sectionNames() const {
    std::vector<std::u16string> names;
    for (const auto& section : sections_)
        names.push_back(section.name);
    return names;
}

bool qlPrefsClass::load(std::u16string_view path) {
    clear();
    path_ = path;

    // The names as the platform packs them into the buffer; a name cut at its end names no
    // section of the file and is left out.
    const auto allNames = win::profile::SectionNames(path);
    auto names = win::profile::FitList(allNames, kSectionNamesBuffer);
    bool cut = names.size() < allNames.size();
    // A last name that differs from the full name at the same index was cut, as "wor" would be
    // against "words". It is dropped, and cut is set even if the number of names agrees.
    if (!names.empty() && names.back() != allNames[names.size() - 1]) {
        names.pop_back();
        cut = true;
    }
    if (cut)
        traceError(u"qlPrefsClass::load - section names beyond " +
                   Decimal(long(kSectionNamesBuffer)) + u" characters not read");

    for (const auto& ansiName : names) {
        const auto name = text::FromAnsi(ansiName);
        const auto lines = win::profile::SectionLinesW(path, name);
        if (!lines) continue;
        std::vector<std::u16string> stored;
        for (const auto& line : *lines) {
            // Tested on the line as read, before the marks are replaced, and on its first two
            // characters alone.
            if (line.size() >= 2 && line[0] == u'/' && line[1] == u'/') continue;
            stored.push_back(ReplaceSpaceMarks(line));
        }
        if (stored.empty()) continue;  // comments only: absent, and it takes no place
        // Comes after the test for an empty section, so sections holding just comments do not use
        // up the limit. The loop goes on, so each further section with lines is traced by name.
        if (sections_.size() == kMaxSections) {
            traceError(u"qlPrefsClass::load - more than " + Decimal(long(kMaxSections)) +
                       u" sections, [" + name + u"] not read");
            continue;
        }
        Section section;
        section.name = name;
        section.lines = std::move(stored);
        // lowerLines, listedChar and keyChar get exactly one entry per line, so one index serves
        // all four vectors; getCharValue depends on that.
        for (const auto& line : section.lines) {
            section.lowerLines.push_back(text::Lower(line));
            const long code = prefs_rules::chrCode(line);
            // The chr(n) form is tried first and its code is kept as written: "chr(65)" lists 65,
            // while "Apple" lists the code of 'a', 97. An empty line gets -1, which equals no
            // character.
            section.listedChar.push_back(code >= 0      ? code
                                         : line.empty() ? -1
                                                        : long(text::Lower(line[0])));
            const auto eq = line.find(u'=');
            // The key ends at the first '='. A line without one, or starting with one, has an
            // empty key and gets -1, so the character '=' itself can be named only as
            // "chr(61)=...".
            const std::u16string_view key(line.data(), eq == std::u16string::npos ? 0 : eq);
            // "A=x" and "chr(65)=x" both give 65; "ab=x" gives -1.
            section.keyChar.push_back(key.size() == 1 ? long(key[0])
                                      : key.empty()   ? -1
                                                      : prefs_rules::chrCode(key));
        }
        sections_.push_back(std::move(section));
    }

    // Runs after the sections are stored, since it reads them. Setting the value on every load,
    // even to 0, keeps a limit from an earlier file from staying in force.
    long maxWords = 0;
    getInt(u"limits", u"maxwords", maxWords);
    qlBuildOptions().setMaxWords(maxWords);  // 0 (absent or written) is the default
    return true;
}

// Searches from the back, so the last of several sections with the same name is found. The pointer
// is valid until sections_ changes.
const qlPrefsClass::Section* qlPrefsClass::section(std::u16string_view name) const {
    for (std::size_t i = sections_.size(); i-- > 0;)
        if (sections_[i].name.size() == name.size() && text::EqualsNoCase(sections_[i].name, name))
            return &sections_[i];
    return nullptr;
}

const std::vector<std::u16string>* qlPrefsClass::lines(std::u16string_view name) const {
    const auto* found = section(name);
    return found ? &found->lines : nullptr;
}

const std::vector<std::u16string>* qlPrefsClass::lowerLines(std::u16string_view name) const {
    const auto* found = section(name);
    return found ? &found->lowerLines : nullptr;
}

bool qlPrefsClass::isListed(std::u16string_view value, std::u16string_view name) const {
    if (standIn_) traceError(u"FATAL PROGRAM ERROR: Prefs Obj NULL!");
    const auto* lines = this->lines(name);
    if (!lines) return false;
    bool listed = false;
    for (const auto& line : *lines)
        listed = listed || text::EqualsNoCase(line, value);
    return listed;
}

// The line is the prefix, not the value: a line "foo" matches the value "Foobar", but a line
// "foobar" does not match "foo". An empty line matches every value.
bool qlPrefsClass::isPrefixListed(std::u16string_view value, std::u16string_view name) const {
    if (standIn_) traceError(u"FATAL PROGRAM ERROR: Prefs Obj NULL!");
    const auto* lines = this->lines(name);
    if (!lines) return false;
    bool listed = false;
    for (const auto& line : *lines)
        listed = listed || StartsWithNoCase(value, line);
    return listed;
}

// Hands out a copy, which a later reload leaves alone, unlike the pointer from lines().
bool qlPrefsClass::getList(std::u16string_view name, std::vector<std::u16string>& out) const {
    const auto* lines = this->lines(name);
    if (!lines) return false;
    out = *lines;
    return true;
}

std::optional<std::u16string> qlPrefsClass::lastValue(std::u16string_view name,
                                                      std::u16string_view key) const {
    std::optional<std::u16string> value;
    if (const auto* lines = this->lines(name)) {
        // With the '=' included, the key "max" does not match "maxwords=5". For "maxwords" the
        // prefix has 9 characters and the value is "5"; later matches overwrite earlier ones.
        const std::u16string keyEq = std::u16string(key) + u"=";
        for (const auto& line : *lines)
            if (StartsWithNoCase(line, keyEq)) value = line.substr(keyEq.size());
    }
    return value;
}

bool qlPrefsClass::getString(std::u16string_view name, std::u16string_view key,
                             std::u16string& out) const {
    if (!section(name)) return false;
    if (auto value = lastValue(name, key)) out = std::move(*value);
    return true;
}

bool qlPrefsClass::getInt(std::u16string_view name, std::u16string_view key, long& out) const {
    // Starts empty rather than from out, which is why a missing key reads as 0.
    std::u16string value;
    if (!getString(name, key, value)) return false;
    out = prefs_rules::leadingNumber(value);
    return true;
}

long qlPrefsClass::getIntDefault(std::u16string_view name, std::u16string_view key,
                                 long def) const {
    // The default travels as text, so it remains when the section or the key is missing. A key
    // that is present without digits gives 0, not def: "n=abc" with def 7 answers 0.
    std::u16string value = Decimal(def);
    getString(name, key, value);
    return prefs_rules::leadingNumber(value);
}

// An absent section, a missing key and an unknown word all give def; "1" is not one of the known
// words.
bool qlPrefsClass::getBool(std::u16string_view name, std::u16string_view key, bool def) const {
    const auto value = lastValue(name, key);
    const int word = value ? prefs_rules::booleanWord(*value) : -1;
    return word < 0 ? def : word == 1;
}

bool qlPrefsClass::getCharValue(std::u16string_view name, char16_t c, std::u16string& out) const {
    const auto* found = section(name);
    if (!found) return false;
    for (std::size_t i = 0; i < found->lines.size(); ++i)
        if (found->keyChar[i] == long(c)) {
            out = found->lines[i].substr(found->lines[i].find(u'=') + 1);
            break;
        }
    return true;
}

// c is compared as given, without lower-casing: a line "Apple" answers for 'a' but not for 'A',
// while "chr(65)" answers for 'A'.
bool qlPrefsClass::isCharListed(std::u16string_view name, char16_t c) const {
    const auto* found = section(name);
    if (!found) return false;
    for (long listed : found->listedChar)
        if (listed == long(c)) return true;
    return false;
}

// Looks the section up once for the whole text and stops at the first hit. An empty text gives
// false.
bool qlPrefsClass::anyCharListed(std::u16string_view name, std::u16string_view text) const {
    const auto* found = section(name);
    if (!found) return false;
    for (char16_t c : text)
        for (long listed : found->listedChar)
            if (listed == long(c)) return true;
    return false;
}

}  // namespace vl::htmlctrl
