#include "platform/eci/dialects.h"

#include "platform/eci/eci.h"
#include "platform/synth/speech_service.h"

namespace vl::eci {
namespace {

struct DialectEntry {
    int dialect;
    const char* language;
};

// Canadian French has no voice of its own in the synthesiser. It is spoken with the French
// voice: refusing it would make callers fall back to an English voice reading French text.
constexpr DialectEntry kDialects[] = {
    {ECI_DIALECT_AMERICAN_ENGLISH, "en-us"},     {ECI_DIALECT_BRITISH_ENGLISH, "en-gb"},
    {ECI_DIALECT_CASTILIAN_SPANISH, "es"},       {ECI_DIALECT_MEXICAN_SPANISH, "es-419"},
    {ECI_DIALECT_STANDARD_FRENCH, "fr-fr"},      {ECI_DIALECT_CANADIAN_FRENCH, "fr-fr"},
    {ECI_DIALECT_STANDARD_GERMAN, "de"},         {ECI_DIALECT_STANDARD_ITALIAN, "it"},
    {ECI_DIALECT_BRAZILIAN_PORTUGUESE, "pt-br"}, {ECI_DIALECT_STANDARD_FINNISH, "fi"},
};

}  // namespace

std::optional<std::string> DialectLanguage(int dialect) {
    for (const auto& entry : kDialects) {
        if (entry.dialect != dialect) continue;
        const std::string language = entry.language;
        const auto& voices = synth::SpeechService::Instance().Voices();
        if (!synth::FindVoice(voices, language)) return std::nullopt;
        return language;
    }
    return std::nullopt;
}

}  // namespace vl::eci
