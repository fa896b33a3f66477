/*
 * Looks up voices and variants by scanning the caller's list in order, ignoring case; the first
 * match wins, and the pointer returned points into that list, so it is good only while the vector
 * stays unchanged.
 */
#include "platform/synth/voices.h"

#include <algorithm>
#include <cctype>

namespace vl::synth {
namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const VoiceInfo* FindVoice(const std::vector<VoiceInfo>& voices, std::string_view key) {
    for (const auto& v : voices) {
        // The identifier's last part is the voice's file name ("en" of "gmw/en").
        const auto slash = v.identifier.rfind('/');
        // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole identifier is
        // compared.
        const std::string_view file = std::string_view(v.identifier).substr(slash + 1);
        if (SameNoCase(v.name, key) || SameNoCase(v.identifier, key) ||
            SameNoCase(v.language, key) || SameNoCase(file, key))
            return &v;
    }
    return nullptr;
}

const VariantInfo* FindVariant(const std::vector<VariantInfo>& variants, std::string_view id) {
    for (const auto& v : variants)
        if (SameNoCase(v.id, id)) return &v;
    return nullptr;
}

}  // namespace vl::synth
