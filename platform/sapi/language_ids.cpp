#include "platform/sapi/language_ids.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace vl::sapi {
namespace {

struct LanguageId {
    std::string_view tag;  // lower case
    std::uint16_t id;
};

// The platform's identifiers of the languages and regions this machine's synthesiser speaks. A
// bare language takes the identifier of its main region, as the platform's default sublanguage
// has it ("de" is German (Germany), "es" Spanish (Spain, modern sort), "pt" Portuguese
// (Portugal), the synthesiser's "pt" voice). A language that has none is left out.
constexpr LanguageId kLanguageIds[] = {
    {"af", 0x0436},    {"am", 0x045E},    {"ar", 0x0401},    {"as", 0x044D},     {"az", 0x042C},
    {"ba", 0x046D},    {"be", 0x0423},    {"bg", 0x0402},    {"bn", 0x0445},     {"bs", 0x141A},
    {"ca", 0x0403},    {"chr", 0x045C},   {"cmn", 0x0804},   {"cs", 0x0405},     {"cy", 0x0452},
    {"da", 0x0406},    {"de", 0x0407},    {"el", 0x0408},    {"en", 0x0409},     {"en-029", 0x2409},
    {"en-gb", 0x0809}, {"en-us", 0x0409}, {"es", 0x0C0A},    {"es-419", 0x580A}, {"et", 0x0425},
    {"eu", 0x042D},    {"fa", 0x0429},    {"fi", 0x040B},    {"fr", 0x040C},     {"fr-be", 0x080C},
    {"fr-ch", 0x100C}, {"fr-fr", 0x040C}, {"ga", 0x083C},    {"gd", 0x0491},     {"gn", 0x0474},
    {"gu", 0x0447},    {"haw", 0x0475},   {"he", 0x040D},    {"hi", 0x0439},     {"hr", 0x041A},
    {"hu", 0x040E},    {"hy", 0x042B},    {"id", 0x0421},    {"is", 0x040F},     {"it", 0x0410},
    {"ja", 0x0411},    {"ka", 0x0437},    {"kk", 0x043F},    {"kl", 0x046F},     {"kn", 0x044B},
    {"ko", 0x0412},    {"kok", 0x0457},   {"ky", 0x0440},    {"lb", 0x046E},     {"lt", 0x0427},
    {"lv", 0x0426},    {"mi", 0x0481},    {"mk", 0x042F},    {"ml", 0x044C},     {"mr", 0x044E},
    {"ms", 0x043E},    {"mt", 0x043A},    {"my", 0x0455},    {"nb", 0x0414},     {"ne", 0x0461},
    {"nl", 0x0413},    {"om", 0x0472},    {"or", 0x0448},    {"pa", 0x0446},     {"pl", 0x0415},
    {"pt", 0x0816},    {"pt-br", 0x0416}, {"pt-pt", 0x0816}, {"quc", 0x0486},    {"ro", 0x0418},
    {"ru", 0x0419},    {"si", 0x045B},    {"sk", 0x041B},    {"sl", 0x0424},     {"sq", 0x041C},
    {"sv", 0x041D},    {"sw", 0x0441},    {"ta", 0x0449},    {"te", 0x044A},     {"th", 0x041E},
    {"tk", 0x0442},    {"tn", 0x0432},    {"tr", 0x041F},    {"tt", 0x0444},     {"ug", 0x0480},
    {"uk", 0x0422},    {"ur", 0x0420},    {"uz", 0x0443},    {"vi", 0x042A},     {"zh", 0x0804},
};

}  // namespace

std::optional<std::uint16_t> LanguageIdOf(std::string_view tag) {
    std::string lower(tag);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The whole tag, then shorter and shorter prefixes of it, one subtag less each time.
    for (std::string_view rest = lower; !rest.empty();) {
        for (const LanguageId& known : kLanguageIds)
            if (known.tag == rest) return known.id;
        const auto dash = rest.rfind('-');
        if (dash == std::string_view::npos) break;
        rest = rest.substr(0, dash);
    }
    return std::nullopt;
}

}  // namespace vl::sapi
