// Language identifiers (LCIDs) of language tags, as voice tokens give a voice's language: "409"
// for English (United States), "407" for German.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vl::sapi {

// The identifier of a language tag ("de", "en-us", "fr-be"; letter case ignored). A tag without
// an identifier of its own takes its language's ("en-gb-scotland" is English (United Kingdom),
// "vi-vn-x-south" Vietnamese); a language the platform has no identifier for (Esperanto, Klingon)
// has none.
std::optional<std::uint16_t> LanguageIdOf(std::string_view tag);

}  // namespace vl::sapi
