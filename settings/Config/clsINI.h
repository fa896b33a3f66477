// clsINI: reads one value of an INI file at a time, the way every settings class reads its file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vl::config {

class clsINI {
public:
    void Section(std::u16string_view section) { section_ = section; }
    void Key(std::u16string_view key) { key_ = key; }
    void ININame(std::u16string_view path) { path_ = path; }

    // The value of Key in Section of ININame, read anew from the file: at most 254 characters
    // (the platform's buffer of 255 with its NUL), up to a NUL in the value, without blanks
    // around it. A missing file, section or key and an empty value read as "". nullopt when the
    // read failed at run time; callers take that as the integer 0.
    std::optional<std::u16string> ReadINISettings() const;

private:
    std::u16string section_, key_, path_;
};

}  // namespace vl::config
