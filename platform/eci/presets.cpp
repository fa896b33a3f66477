/*
 * Keeps the preset voices in a fixed table, ordered by preset number, and hands out copies of its
 * entries.
 */
#include "platform/eci/presets.h"

#include "platform/eci/eci.h"

namespace vl::eci {
namespace {

constexpr Preset kPresets[ECI_PRESET_COUNT] = {
    {"Adult Male", {"m1", 50, 50, 80}},
    {"Adult Female", {"f1", 60, 50, 80}},
    {"Child", {"f4", 85, 55, 80}},
    {"Deep Male", {"m2", 25, 45, 85}},
    {"Young Male", {"m3", 55, 55, 80}},
    {"Young Female", {"f3", 65, 55, 80}},
    {"Elderly Female", {"grandma", 55, 40, 75}},
    {"Elderly Male", {"grandpa", 35, 40, 75}},
};

}  // namespace

std::optional<Preset> FindPreset(int number) {
    // Presets count from 1: number 8 reads kPresets[7], while 0 and 9 give nullopt.
    if (number < 1 || number > ECI_PRESET_COUNT) return std::nullopt;
    return kPresets[number - 1];
}

}  // namespace vl::eci
