// clsLocale: the texts of the program's dialog controls in locale.ini, one line per control:
// form name, "-", control name, "-", text. A translated copy of the file replaces the texts.
#pragma once

#include <string>
#include <string_view>

namespace vl::locale {

// The caption of the library's message boxes (its application title).
inline constexpr std::u16string_view kAppTitle = u"prjLocale";

class clsLocale {
public:
    // Appends "frmName-ctl-strText" to locale.ini in the folder. The file is not created: when
    // it is missing or cannot be written, a message box shows the error and nothing is written.
    void WriteTextToIni(std::u16string_view frmName, std::u16string_view ctl,
                        std::u16string_view strText) const;

    // The text of the first line whose form and control names equal the given ones (blanks
    // around them do not count, letter case does): the line's third "-"-separated part without
    // blanks around it, "" when it has none. Lines without a "-" (blank lines included) are
    // passed over. "" when no line matches or the file cannot be read.
    std::u16string ReadTextFromIni(std::u16string_view frmName, std::u16string_view ctl) const;

    void DataFolder(std::u16string_view folder) { folder_ = folder; }

private:
    std::u16string Path() const;
    std::u16string folder_;
};

}  // namespace vl::locale
