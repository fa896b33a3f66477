// Which language dialect of the engine speaks the configured locale.
#pragma once

#include <string_view>

namespace vl::speech {

// The dialect of a locale (ANSI, compared whole after lower-casing); British English for any
// locale the table does not name.
int DialectOfLocale(std::string_view locale);

}  // namespace vl::speech
