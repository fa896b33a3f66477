/*
 * Derives the local file name of a document from its address and the site number. LocalFileName
 * puts the site in front of DocumentName's result, which is the cleaned last part of the address
 * or, when nothing usable is left, a name made from the time. The time is passed in, so the same
 * input gives the same name.
 */
#include "services/PdfWatch/PdfFileName.h"

#include <cstdio>

#include "platform/base/text.h"

namespace vl::pdfwatch {
namespace {

// Counts the ".pdf" ending but not the site prefix, which LocalFileName adds afterwards.
constexpr std::size_t kMaxNameChars = 200;

bool EndsWithPdf(std::u16string_view name) {
    return name.size() >= 4 && text::EqualsNoCase(name.substr(name.size() - 4), u".pdf");
}

bool IsForbidden(char16_t c) {
    return c < 0x20 || c == 0x7F ||
           std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos;
}

}  // namespace

// Replacement comes before trimming: "..\a?.PDF" becomes "._a_.PDF" and then "_a_.PDF", whose
// ending already counts because letter case is ignored.
std::u16string MakePlainFileName(std::u16string_view name) {
    std::u16string plain;
    for (const char16_t c : name) {
        const char16_t kept = IsForbidden(c) ? u'_' : c;
        if (kept == u'.' && !plain.empty() && plain.back() == u'.') continue;
        plain += kept;
    }
    const auto first = plain.find_first_not_of(u". ");
    // A name of only dots and blanks ends here, so the trimming below has at least one character
    // to keep.
    if (first == std::u16string::npos) return {};
    plain.erase(0, first);
    plain.erase(plain.find_last_not_of(u". ") + 1);
    if (!EndsWithPdf(plain)) plain += u".pdf";
    // Cutting at 196 and adding the four characters of ".pdf" gives exactly 200, so a shortened
    // name keeps its ending.
    if (plain.size() > kMaxNameChars) plain.replace(kMaxNameChars - 4, plain.npos, u".pdf");
    return plain;
}

std::u16string DocumentName(std::u16string_view address, const win::LocalDateTime& now) {
    const auto slash = address.rfind(u'/');
    std::u16string name;
    if (slash != std::u16string_view::npos) {
        name = std::u16string(address.substr(slash + 1));
        // Only "%20" is decoded. An escape such as "%2F" stays as text and cannot turn into a
        // separator.
        for (std::size_t at = name.find(u"%20"); at != std::u16string::npos;
             at = name.find(u"%20", at + 1))
            name.replace(at, 3, u" ");
        name = MakePlainFileName(name);
    }
    if (!name.empty()) return name;
    char stamp[32];
    // 14:05:09 on 3 July 2024 gives "140509070324", so the name is "Download140509070324.pdf".
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d", now.hour, now.minute, now.second,
                  now.month, now.day, now.year % 100);
    return u"Download" + text::FromUtf8(stamp) + u".pdf";
}

std::u16string LocalFileName(std::u16string_view address, std::int32_t siteId,
                             const win::LocalDateTime& now) {
    return text::FromUtf8(std::to_string(siteId)) + u"-" + DocumentName(address, now);
}

}  // namespace vl::pdfwatch
