// DATE values: days since 30 December 1899 as a double, the fraction being the time of day
// (for days before the epoch the fraction still counts forward: -1.25 is 29 December, 06:00).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/types.h"

namespace vl::com::date {

struct Parts {
    int year, month, day, hour, minute, second;
};

// The range the platform accepts: years 100 to 9999.
constexpr DATE kMin = -657434.0;
constexpr DATE kMax = 2958465.99999999;

std::optional<DATE> FromParts(const Parts& parts);  // nullopt for an invalid date or time
Parts ToParts(DATE date);                           // rounded to the second

// The system's short form (month/day/year, 12-hour clock): "3/7/2024 2:05:09 PM"; only the date
// when the time is midnight, only the time on the epoch day.
std::u16string Format(DATE date);
// That form, the same with a 24-hour time, or ISO "2024-03-07[ 14:05[:09]]".
std::optional<DATE> Parse(std::u16string_view text);

}  // namespace vl::com::date
