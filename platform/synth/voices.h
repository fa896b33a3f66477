// The voices of this machine's speech synthesiser.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vl::synth {

enum class Gender { Unknown = 0, Male = 1, Female = 2 };

struct VoiceInfo {
    std::string name;        // "English (America)": stable, fit to show
    std::string identifier;  // "gmw/en-US"
    std::string language;    // "en-us"
    Gender gender = Gender::Unknown;
};

// A variant changes how a voice sounds (sex, age, timbre) whatever its language.
struct VariantInfo {
    std::string id;    // "f3", "m2", "klatt"
    std::string name;  // "female3"
    Gender gender = Gender::Unknown;
};

// The voice of `voices` that `key` names by name, identifier, the identifier's last part or
// language (without regard to case), or nullptr.
const VoiceInfo* FindVoice(const std::vector<VoiceInfo>& voices, std::string_view key);
const VariantInfo* FindVariant(const std::vector<VariantInfo>& variants, std::string_view id);

}  // namespace vl::synth
