#include "platform/html/rule_tags.h"

#include <array>
#include <cstring>

namespace vl::html::detail {
namespace {

constexpr std::string_view kRuleTagNames[] = {"",
#define VL_TAG_NAME(id, text) text,
                                              VL_HTML_RULE_TAGS(VL_TAG_NAME)
#undef VL_TAG_NAME
};

// Every tag of the rules is at most 16 bytes long: its bytes as two words and its length make
// its key, so a lookup is a few multiplications and one comparison, never a string's hash.
struct TagKey {
    std::uint64_t low = 0, high = 0, size = 0;
    bool operator==(const TagKey&) const = default;
};

constexpr std::size_t kLongestTagName = 16;

TagKey TagKeyOf(std::string_view name) {
    TagKey key;
    key.size = name.size();
    char bytes[kLongestTagName] = {};
    std::memcpy(bytes, name.data(), name.size());
    std::memcpy(&key.low, bytes, 8);
    std::memcpy(&key.high, bytes + 8, 8);
    return key;
}

// Open addressing, four slots or more for each tag.
constexpr unsigned kTagSlotBits = 9;
static_assert(std::size_t(1) << kTagSlotBits >= 4 * tag::kCount);

std::size_t TagSlotOf(const TagKey& key) {
    const std::uint64_t mixed =
        key.low * 0x9E3779B97F4A7C15ull ^ (key.high + key.size) * 0xC2B2AE3D27D4EB4Full;
    return std::size_t(mixed >> (64 - kTagSlotBits));
}

struct TagTable {
    std::array<TagKey, std::size_t(1) << kTagSlotBits> keys{};
    std::array<TagId, std::size_t(1) << kTagSlotBits> ids{};  // tag::kNone: a free slot

    TagTable() {
        for (TagId t = 1; t < tag::kCount; ++t) {
            const TagKey key = TagKeyOf(kRuleTagNames[t]);
            std::size_t slot = TagSlotOf(key);
            while (ids[slot] != tag::kNone)
                slot = (slot + 1) % ids.size();
            keys[slot] = key;
            ids[slot] = t;
        }
    }

    TagId Find(std::string_view name) const {
        if (name.empty() || name.size() > kLongestTagName) return tag::kNone;
        const TagKey key = TagKeyOf(name);
        for (std::size_t slot = TagSlotOf(key); ids[slot] != tag::kNone;
             slot = (slot + 1) % ids.size())
            if (keys[slot] == key) return ids[slot];
        return tag::kNone;
    }
};

}  // namespace

TagId RuleTag(std::string_view lowerName) {
    static const TagTable table;
    return table.Find(lowerName);
}

std::string_view RuleTagName(TagId t) {
    return t < tag::kCount ? kRuleTagNames[t] : std::string_view();
}

}  // namespace vl::html::detail
