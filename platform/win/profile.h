// Private-profile (INI) files, as the platform's GetPrivateProfile*/WritePrivateProfile* calls see
// them. Files are ANSI (Windows-1252) with CR LF or LF line ends; every call reads the file anew.
//
// Reading rules:
//   - a section starts at a line "[name]"; section names and keys match without regard to case,
//     and the first matching section, and in it the first matching key, wins;
//   - a key line is "key=value"; blanks around the key and around the value are dropped, and a
//     value wholly enclosed in matching single or double quotes loses them;
//   - a line without "=" is no key (key lookups skip it) but is a line of its section;
//   - a missing file, section or key gives the caller's default.
// Whole sections come back line by line with each line's outer blanks dropped and blank lines
// left out; blanks around "=" inside a line are kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl::win::profile {

using Path = std::u16string_view;

// The value, or nullopt when file, section or key is missing.
std::optional<std::string> ReadValue(Path file, std::string_view section, std::string_view key);

// GetPrivateProfileString into a buffer of `bufferSize` characters: at most bufferSize-1
// characters come back (the platform cuts a longer value there).
std::string GetString(Path file, std::string_view section, std::string_view key,
                      std::string_view defaultValue, std::size_t bufferSize);

std::vector<std::string> SectionNames(Path file);
std::vector<std::string> KeyNames(Path file, std::string_view section);
// nullopt when the section is absent.
std::optional<std::vector<std::string>> SectionLines(Path file, std::string_view section);

// The platform's packing of a list into a buffer of `bufferSize` characters (each entry ends
// in NUL, the list in a second NUL): entries that do not fit are cut, the last one short.
std::vector<std::string> FitList(std::vector<std::string> entries, std::size_t bufferSize);

// WritePrivateProfileString: sets key=value, creating the file and the section when missing;
// a null value deletes the key, a null key deletes the section. Other lines stay as they are.
// The file is replaced atomically; false when it cannot be written (the old file stays whole).
bool WriteString(Path file, std::string_view section, std::optional<std::string_view> key,
                 std::optional<std::string_view> value);

// The same calls in UTF-16 (the "W" calls): text is converted from and to the ANSI code page.
std::optional<std::u16string> ReadValueW(Path file, std::u16string_view section,
                                         std::u16string_view key);
std::u16string GetStringW(Path file, std::u16string_view section, std::u16string_view key,
                          std::u16string_view defaultValue, std::size_t bufferSize);
std::vector<std::u16string> SectionNamesW(Path file);
std::optional<std::vector<std::u16string>> SectionLinesW(Path file, std::u16string_view section);
bool WriteStringW(Path file, std::u16string_view section, std::optional<std::u16string_view> key,
                  std::optional<std::u16string_view> value);

}  // namespace vl::win::profile
