/*
 * Reads and edits INI text as a list of lines, keeping nothing between calls. A lookup goes
 * through Load, which reads and splits the file, then FindSection and Body, which give the range
 * of lines to scan, and ParseKeyLine, which takes one line apart. WriteString finds its place the
 * same way, makes one edit in a copy of the lines and writes the whole file back. The work is done
 * on ANSI bytes; the functions ending in W convert text on the way in and out.
 */
#include "platform/win/profile.h"

#include "platform/base/text.h"
#include "platform/win/files.h"

namespace vl::win::profile {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const auto b = s.find_first_not_of(kBlanks);
    if (b == std::string_view::npos) return {};
    // No check for npos is needed here: a non-blank was found from the front, so one is found from
    // the back too.
    const auto e = s.find_last_not_of(kBlanks);
    return s.substr(b, e - b + 1);
}

std::string_view TrimEnd(std::string_view s) {
    const auto e = s.find_last_not_of(kBlanks);
    return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

// Takes off one pair of quotes at most. The size check keeps a lone quote character, which is its
// own front and back, from counting as a pair.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Blank lines are kept as empty entries, so that WriteString can put them back. A line end at the
// end of the file adds no entry: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        auto end = bytes.find('\n', start);
        if (end == std::string_view::npos) end = bytes.size();
        auto line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// "[name]" gives the name (blanks inside the brackets dropped); anything else nullopt.
std::optional<std::string_view> SectionHeader(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return std::nullopt;
    // The first "]" closes the name and the rest of the line is ignored: " [ a ] x" gives "a".
    const auto close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(line.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key, value;
};
// Splits at the first "=", so "a=b=c" has the key "a" and the value "b=c". Quotes go after the
// outer blanks, so blanks inside the quotes survive. Both parts are views into the line, which
// must outlive them.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    return KeyLine{Trim(line.substr(0, eq)), Unquote(Trim(line.substr(eq + 1)))};
}

// The parsed file: lines of the first section of each name, in file order.
struct Parsed {
    // Holds every line of the file, repeated sections included; it is FindSection, stopping at the
    // first match, that makes the first one win.
    std::vector<std::string> lines;
    // For a section name: index of its header line, or nullopt.
    std::optional<std::size_t> FindSection(std::string_view name) const {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto header = SectionHeader(lines[i]);
            if (header && text::EqualsNoCaseAnsi(*header, name)) return i;
        }
        return std::nullopt;
    }
    // The lines after a header up to the next header.
    std::pair<std::size_t, std::size_t> Body(std::size_t header) const {
        // The range is half-open: for "[a]", "x=1", "[b]" the header 0 gives {1, 2}. A header on
        // the last line gives an empty range.
        std::size_t end = header + 1;
        while (end < lines.size() && !SectionHeader(lines[end]))
            ++end;
        return {header + 1, end};
    }
};

std::optional<Parsed> Load(Path file) {
    auto bytes = files::ReadAll(file);
    if (!bytes) return std::nullopt;
    return Parsed{SplitLines(*bytes)};
}

std::string Cut(std::string_view s, std::size_t bufferSize) {
    // Without this check bufferSize - 1 would wrap around to the largest size and nothing would be
    // cut. Otherwise one place is left for the NUL: "hello" in a buffer of 4 gives "hel".
    if (bufferSize == 0) return {};
    return std::string(s.substr(0, std::min(s.size(), bufferSize - 1)));
}

std::u16string W(std::string_view a) {
    return text::FromAnsi(a);
}
std::string A(std::u16string_view w) {
    return text::ToAnsi(w);
}

}  // namespace

std::optional<std::string> ReadValue(Path file, std::string_view section, std::string_view key) {
    const auto parsed = Load(file);
    if (!parsed) return std::nullopt;
    const auto header = parsed->FindSection(section);
    if (!header) return std::nullopt;
    const auto [begin, end] = parsed->Body(*header);
    for (std::size_t i = begin; i < end; ++i) {
        const auto kv = ParseKeyLine(parsed->lines[i]);
        // The value is copied because it points into the parsed lines, which go away on return.
        if (kv && text::EqualsNoCaseAnsi(kv->key, Trim(key))) return std::string(kv->value);
    }
    return std::nullopt;
}

std::string GetString(Path file, std::string_view section, std::string_view key,
                      std::string_view defaultValue, std::size_t bufferSize) {
    // A key that is there with nothing after "=" gives an empty string, not the default.
    const auto value = ReadValue(file, section, key);
    // The platform drops trailing blanks of the default as well.
    return Cut(value ? std::string_view(*value) : TrimEnd(defaultValue), bufferSize);
}

// A name that heads several sections is listed once for each, though lookups reach only the first.
std::vector<std::string> SectionNames(Path file) {
    std::vector<std::string> names;
    const auto parsed = Load(file);
    if (!parsed) return names;
    for (const auto& line : parsed->lines)
        if (const auto header = SectionHeader(line)) names.emplace_back(*header);
    return names;
}

std::vector<std::string> KeyNames(Path file, std::string_view section) {
    std::vector<std::string> keys;
    const auto parsed = Load(file);
    if (!parsed) return keys;
    const auto header = parsed->FindSection(section);
    if (!header) return keys;
    const auto [begin, end] = parsed->Body(*header);
    for (std::size_t i = begin; i < end; ++i)
        if (const auto kv = ParseKeyLine(parsed->lines[i]); kv && !kv->key.empty())
            keys.emplace_back(kv->key);
    return keys;
}

// A section that is there but has only blank lines gives an empty list, which callers can tell
// from nullopt. Quotes stay, since the lines are not parsed as keys.
std::optional<std::vector<std::string>> SectionLines(Path file, std::string_view section) {
    const auto parsed = Load(file);
    if (!parsed) return std::nullopt;
    const auto header = parsed->FindSection(section);
    if (!header) return std::nullopt;
    std::vector<std::string> lines;
    const auto [begin, end] = parsed->Body(*header);
    for (std::size_t i = begin; i < end; ++i)
        if (const auto line = Trim(parsed->lines[i]); !line.empty()) lines.emplace_back(line);
    return lines;
}

std::vector<std::string> FitList(std::vector<std::string> entries, std::size_t bufferSize) {
    // Room for the entries and their NULs is bufferSize minus the list's closing NUL.
    std::size_t room = bufferSize >= 2 ? bufferSize - 1 : 0;
    std::vector<std::string> fitted;
    for (auto& e : entries) {
        // With a room of 1 only an entry's NUL would fit, so the list stops rather than end in an
        // empty entry.
        if (room <= 1) break;
        // For a buffer of 10 the room is 9: "abc" takes 4 and leaves 5, "defgh" needs 6 and is cut
        // to "defg". With the closing NUL that is 4 + 5 + 1 = 10.
        if (e.size() + 1 > room) {
            fitted.push_back(e.substr(0, room - 1));
            break;
        }
        room -= e.size() + 1;
        fitted.push_back(std::move(e));
    }
    return fitted;
}

bool WriteString(Path file, std::string_view section, std::optional<std::string_view> key,
                 std::optional<std::string_view> value) {
    auto parsed = Load(file);
    std::vector<std::string> lines;
    if (parsed) lines = parsed->lines;
    const Parsed view{lines};  // the file as it was; `lines` is what will be written
    // Positions found in the view hold for `lines` too, because each path below makes its edit
    // only after its last search.
    const auto header = view.FindSection(section);

    if (!key) {
        // Deleting what is not there succeeds without writing, so no file is created for it.
        if (!header) return true;
        const auto [begin, end] = view.Body(*header);
        // The blank lines before the next header belong to the body and go with it. A later
        // section of the same name stays, and lookups then find that one.
        lines.erase(lines.begin() + std::ptrdiff_t(*header), lines.begin() + std::ptrdiff_t(end));
    } else if (!header) {
        if (!value) return true;
        // Sets the new section apart with one blank line, unless the file is empty or already ends
        // in one.
        if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::string(Trim(*key)) + "=" + std::string(*value));
    } else {
        const auto [begin, end] = view.Body(*header);
        std::optional<std::size_t> found;
        for (std::size_t i = begin; i < end && !found; ++i) {
            const auto kv = ParseKeyLine(view.lines[i]);
            if (kv && text::EqualsNoCaseAnsi(kv->key, Trim(*key))) found = i;
        }
        if (found && value) {
            // The whole line is replaced, so the key takes the caller's spelling and the old
            // blanks and quotes are gone.
            lines[*found] = std::string(Trim(*key)) + "=" + std::string(*value);
        } else if (found) {
            lines.erase(lines.begin() + std::ptrdiff_t(*found));
        } else if (value) {
            // After the section's last non-blank line, before the blank lines that part sections.
            std::size_t at = end;
            // For "[a]", "x=1", "", "[b]" the range is 1 to 3 and `at` steps back to 2, so the new
            // key lands right below "x=1". In a section without keys it stops at `begin`, just
            // below the header.
            while (at > begin && Trim(lines[at - 1]).empty())
                --at;
            lines.insert(lines.begin() + std::ptrdiff_t(at),
                         std::string(Trim(*key)) + "=" + std::string(*value));
        }
    }

    // Every line gets CR LF, so a file that had LF ends comes out converted.
    std::string out;
    for (const auto& line : lines)
        out += line + "\r\n";
    return files::WriteAll(file, out) == ERROR_SUCCESS;
}

std::optional<std::u16string> ReadValueW(Path file, std::u16string_view section,
                                         std::u16string_view key) {
    auto v = ReadValue(file, A(section), A(key));
    if (!v) return std::nullopt;
    return W(*v);
}

std::u16string GetStringW(Path file, std::u16string_view section, std::u16string_view key,
                          std::u16string_view defaultValue, std::size_t bufferSize) {
    const auto v = ReadValueW(file, section, key);
    // The default goes through the ANSI code page and back, so it is limited to the same
    // characters as stored text. The cut below counts UTF-16 units.
    const auto whole = v ? *v : W(TrimEnd(A(defaultValue)));
    return bufferSize == 0 ? std::u16string()
                           : whole.substr(0, std::min(whole.size(), bufferSize - 1));
}

std::vector<std::u16string> SectionNamesW(Path file) {
    std::vector<std::u16string> out;
    for (const auto& n : SectionNames(file))
        out.push_back(W(n));
    return out;
}

std::optional<std::vector<std::u16string>> SectionLinesW(Path file, std::u16string_view section) {
    const auto lines = SectionLines(file, A(section));
    if (!lines) return std::nullopt;
    std::vector<std::u16string> out;
    for (const auto& l : *lines)
        out.push_back(W(l));
    return out;
}

bool WriteStringW(Path file, std::u16string_view section, std::optional<std::u16string_view> key,
                  std::optional<std::u16string_view> value) {
    // These own the converted text that the views passed below point to. A null key or value must
    // stay null and not become empty, since null means delete.
    std::optional<std::string> k, v;
    if (key) k = A(*key);
    if (value) v = A(*value);
    return WriteString(file, A(section), k ? std::optional<std::string_view>(*k) : std::nullopt,
                       v ? std::optional<std::string_view>(*v) : std::nullopt);
}

}  // namespace vl::win::profile
