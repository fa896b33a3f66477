/*
 * Converts DATE values to and from calendar parts and text. Both directions go through a day count
 * based on 1970, which kEpochDays shifts to the DATE epoch. Parse only splits the text into
 * numbers and leaves the range checks to FromParts, while Format takes its fields from ToParts and
 * so shows whole seconds.
 */
#include "platform/com/ole_date.h"

#include <cmath>
#include <cstdio>

#include "platform/base/text.h"

namespace vl::com::date {
namespace {

// Days from 1970-01-01 for a proleptic Gregorian date, and back.
long DaysFromCivil(long y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // gives (-1 - 399) / 400 = -1.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day within the March-based year. The 153/5 step yields the month starts: March 0, April 155
    // / 5 = 31, December 1379 / 5 = 275.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days. For 1899-12-30, era is 4 and doe 109511, so the result is 584388
    // + 109511 - 719468 = -25569.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days gathered so far, so that dividing by 365 does not run
    // into the next year early.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long yy = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const long kEpochDays = DaysFromCivil(1899, 12, 30);

int DaysInMonth(int y, int m) {
    // The table is indexed by m - 1, so m must be 1 to 12; FromParts tests the month before it
    // calls.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// A small cursor over the text for Parse.
struct Reader {
    std::u16string_view s;
    std::size_t i = 0;
    void SkipBlanks() {
        while (i < s.size() && s[i] == u' ')
            ++i;
    }
    std::optional<int> Number(int maxDigits) {
        int value = 0, digits = 0;
        // Digits beyond maxDigits stay unread, so "123:00" with a limit of 2 fails at the colon.
        // The limit also keeps the value from overflowing.
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && digits < maxDigits) {
            value = value * 10 + (s[i++] - u'0');
            ++digits;
        }
        return digits ? std::optional<int>(value) : std::nullopt;
    }
    bool Take(char16_t c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    bool AtEnd() const { return i == s.size(); }
};

// "h:mm[:ss][ AM|PM]" at the reader's position.
bool ReadTime(Reader& r, Parts& p) {
    auto h = r.Number(2);
    if (!h || !r.Take(u':')) return false;
    auto mi = r.Number(2);
    if (!mi) return false;
    int s = 0;
    if (r.Take(u':')) {
        auto sec = r.Number(2);
        if (!sec) return false;
        s = *sec;
    }
    r.SkipBlanks();
    int hour = *h;
    // The suffix must be the whole rest of the text. Anything else is left unread, and Parse then
    // refuses it through AtEnd.
    const auto rest = text::Upper(r.s.substr(r.i));
    if (rest == u"AM" || rest == u"PM") {
        if (hour < 1 || hour > 12) return false;
        // 12 AM becomes 0, 12 PM stays 12 and 2 PM becomes 14.
        hour = hour % 12 + (rest == u"PM" ? 12 : 0);
        r.i = r.s.size();
    }
    p.hour = hour;
    p.minute = *mi;
    p.second = s;
    return true;
}

}  // namespace

std::optional<DATE> FromParts(const Parts& p) {
    if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
        p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
        p.minute > 59 || p.second < 0 || p.second > 59)
        return std::nullopt;
    const long days = DaysFromCivil(p.year, unsigned(p.month), unsigned(p.day)) - kEpochDays;
    const double time = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    // Before the epoch the time is subtracted, as the fraction counts forward whatever the sign:
    // 29 December 06:00 is -1 - 0.25 = -1.25.
    return days >= 0 ? days + time : days - time;
}

Parts ToParts(DATE value) {
    // Truncating toward zero separates day and time for negative values too: -1.25 gives day -1
    // and 0.25 * 86400 = 21600 seconds, 06:00.
    double whole = std::trunc(value);
    long long seconds = std::llround(std::fabs(value - whole) * 86400.0);
    if (seconds >= 86400) {  // rounding reached the next day
        seconds -= 86400;
        whole += value < 0 ? -1 : 1;
    }
    Parts p{};
    CivilFromDays(static_cast<long>(whole) + kEpochDays, p.year, p.month, p.day);
    p.hour = int(seconds / 3600);
    p.minute = int(seconds / 60 % 60);
    p.second = int(seconds % 60);
    return p;
}

std::u16string Format(DATE value) {
    const Parts p = ToParts(value);
    char buffer[64];
    const bool hasTime = p.hour || p.minute || p.second;
    const bool epochDay = p.year == 1899 && p.month == 12 && p.day == 30;
    const int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    const char* half = p.hour < 12 ? "AM" : "PM";
    // The epoch day is tested first, so 0.0 is shown as "12:00:00 AM" and not as a date.
    if (epochDay)
        std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour12, p.minute, p.second, half);
    else if (!hasTime)
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d", p.month, p.day, p.year);
    else
        std::snprintf(buffer, sizeof buffer, "%d/%d/%d %d:%02d:%02d %s", p.month, p.day, p.year,
                      hour12, p.minute, p.second, half);
    return text::FromUtf8(buffer);
}

std::optional<DATE> Parse(std::u16string_view text) {
    Reader r{text};
    r.SkipBlanks();
    while (!r.s.empty() && r.s.back() == u' ')
        r.s.remove_suffix(1);
    // A time alone keeps the epoch day, so "6:00" gives 0.25.
    Parts p{1899, 12, 30, 0, 0, 0};
    const std::size_t start = r.i;
    auto first = r.Number(4);
    if (!first) return std::nullopt;
    if (r.Take(u'/')) {  // month/day/year
        auto d = r.Number(2);
        if (!d || !r.Take(u'/')) return std::nullopt;
        auto y = r.Number(4);
        if (!y) return std::nullopt;
        p.month = *first;
        p.day = *d;
        p.year = *y;
    } else if (r.Take(u'-')) {  // year-month-day
        auto m = r.Number(2);
        if (!m || !r.Take(u'-')) return std::nullopt;
        auto d = r.Number(2);
        if (!d) return std::nullopt;
        p.year = *first;
        p.month = *m;
        p.day = *d;
    } else {  // a time alone
        // The number already read was the hour, so the reader goes back for ReadTime to take it
        // again.
        r.i = start;
        if (!ReadTime(r, p) || !r.AtEnd()) return std::nullopt;
        return FromParts(p);
    }
    if (!r.AtEnd()) {
        if (!r.Take(u' ') && !r.Take(u'T')) return std::nullopt;
        r.SkipBlanks();
        if (!ReadTime(r, p)) return std::nullopt;
    }
    if (!r.AtEnd()) return std::nullopt;
    return FromParts(p);
}

}  // namespace vl::com::date
