/*
 * Walks the values of the plug-ins key under HKEY_LOCAL_MACHINE by index and collects the name and
 * ANSI-read text of each REG_SZ value that fits the size limits.
 */
#include "speech/qlSpeechControl/SpeechPluginEntries.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/win/registry.h"
#include "speech/common/SpeechPlugins.h"

namespace vl::speech {
namespace {

namespace reg = win::registry;

constexpr std::size_t kNameBufferChars = 256;
constexpr std::size_t kDataBufferBytes = 256;

}  // namespace

std::vector<SpeechPluginEntry> ReadSpeechPluginEntries() {
    std::vector<SpeechPluginEntry> entries;
    const reg::Key key = reg::Key::Open(reg::HKEY_LOCAL_MACHINE, kSpeechPluginsKey);
    if (!key) return entries;
    for (std::uint32_t index = 0;; ++index) {
        std::u16string name;
        reg::Value value;
        const LSTATUS status = reg::EnumValue(key.handle(), index, kNameBufferChars, name, &value);
        // A value too long for the buffers is one engine passed over, not the end of the list.
        if (status == ERROR_MORE_DATA) continue;
        // The normal end of the enumeration and any other error both stop here, and the entries
        // read so far are kept.
        if (status != ERROR_SUCCESS) break;
        if (value.type != reg::REG_SZ) continue;
        // The size limit counts ANSI bytes, so it can be checked only after the conversion.
        const auto ansi = reg::AnsiData(value);
        if (ansi.size() > kDataBufferBytes) continue;
        // The text ends at the first NUL; data stored without a terminator is taken whole.
        const auto end = std::find(ansi.begin(), ansi.end(), std::uint8_t{0});
        entries.push_back({std::move(name), text::FromAnsi(std::string(ansi.begin(), end))});
    }
    return entries;
}

}  // namespace vl::speech
