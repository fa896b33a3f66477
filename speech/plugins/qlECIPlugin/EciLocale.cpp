/*
 * Maps a configured locale name to the engine's dialect number through a small fixed table,
 * searched from the top.
 */
#include "speech/plugins/qlECIPlugin/EciLocale.h"

#include <string>

#include "platform/base/text.h"
#include "platform/eci/eci.h"

namespace vl::speech {
namespace {

struct LocaleDialect {
    std::string_view locale;
    int dialect;
};

// "ge" is how the configuration names German.
constexpr LocaleDialect kLocales[] = {
    {"en", ECI_DIALECT_BRITISH_ENGLISH},      {"en-gb", ECI_DIALECT_BRITISH_ENGLISH},
    {"en-us", ECI_DIALECT_AMERICAN_ENGLISH},  {"es-mx", ECI_DIALECT_MEXICAN_SPANISH},
    {"es", ECI_DIALECT_CASTILIAN_SPANISH},    {"fr", ECI_DIALECT_STANDARD_FRENCH},
    {"fr-ca", ECI_DIALECT_CANADIAN_FRENCH},   {"ge", ECI_DIALECT_STANDARD_GERMAN},
    {"it", ECI_DIALECT_STANDARD_ITALIAN},     {"pt-br", ECI_DIALECT_BRAZILIAN_PORTUGUESE},
    {"pt", ECI_DIALECT_BRAZILIAN_PORTUGUESE}, {"fi", ECI_DIALECT_STANDARD_FINNISH},
};

}  // namespace

int DialectOfLocale(std::string_view locale) {
    // Only the argument is lowered, so table entries must be written in lower case. "EN-US" finds
    // American English, but "fr-be" is not shortened to "fr" and falls through to British English.
    const std::string lower = text::AnsiLower(locale);
    for (const auto& entry : kLocales)
        if (entry.locale == lower) return entry.dialect;
    return ECI_DIALECT_BRITISH_ENGLISH;
}

}  // namespace vl::speech
