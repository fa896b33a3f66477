// The engine's language dialects and the synthesiser languages that speak them.
#pragma once

#include <optional>
#include <string>

namespace vl::eci {

// The synthesiser voice (by language) of a dialect; nullopt when the dialect is unknown or this
// machine's synthesiser has no voice for its language.
std::optional<std::string> DialectLanguage(int dialect);

}  // namespace vl::eci
