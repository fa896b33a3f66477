/*
 * Splits and folds key paths, converts between UTF-16 units and stored bytes, and walks and edits
 * the key tree. Lookups go through FoldName on both sides, the map being keyed by folded names,
 * while each node and value keeps its own spelling. Code that adds to `subkeys` directly must use
 * the folded key as Make does, or Find will miss the node.
 */
#include "platform/win/registry_tree.h"

#include "platform/base/text.h"

namespace vl::win::registry {

KeyPath SplitKeyPath(std::u16string_view path) {
    KeyPath parts;
    std::size_t start = 0;
    // With `A\\B\` (five characters) the parts found are "A", an empty one, "B" and an empty one
    // at start 5; the empty ones are dropped. An empty path gives no parts, which Find takes as
    // the node itself.
    while (start <= path.size()) {
        auto end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

KeyPath JoinKeyPaths(const KeyPath& first, const KeyPath& second) {
    KeyPath joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

std::u16string FoldName(std::u16string_view name) {
    return text::Lower(name);
}

std::u16string UnitsOfBytes(const std::vector<std::uint8_t>& bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return units;
}

void AppendUnitBytes(std::vector<std::uint8_t>& bytes, std::u16string_view units) {
    for (const char16_t c : units) {
        // 0x1234 is stored as 34 12.
        bytes.push_back(std::uint8_t(c & 0xFF));
        bytes.push_back(std::uint8_t(c >> 8));
    }
}

const KeyNode* KeyNode::Find(const KeyPath& path) const {
    const KeyNode* node = this;
    for (const auto& part : path) {
        const auto it = node->subkeys.find(FoldName(part));
        if (it == node->subkeys.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

KeyNode* KeyNode::Find(const KeyPath& path) {
    return const_cast<KeyNode*>(static_cast<const KeyNode*>(this)->Find(path));
}

// A linear scan, as `values` keeps the order written. The pointer returned lasts only until values
// are added or removed.
const NamedValue* KeyNode::FindValue(std::u16string_view valueName) const {
    const std::u16string folded = FoldName(valueName);
    for (const NamedValue& v : values)
        if (FoldName(v.name) == folded) return &v;
    return nullptr;
}

NamedValue* KeyNode::FindValue(std::u16string_view valueName) {
    return const_cast<NamedValue*>(static_cast<const KeyNode*>(this)->FindValue(valueName));
}

bool KeyNode::RemoveValue(std::u16string_view valueName) {
    const NamedValue* found = FindValue(valueName);
    if (!found) return false;
    values.erase(values.begin() + (found - values.data()));
    return true;
}

KeyNode& KeyNode::Make(const KeyPath& path, std::size_t* createdLevels) {
    std::size_t created = 0;
    KeyNode* node = this;
    for (const auto& part : path) {
        // operator[] leaves a null slot for a missing level, filled at once below. An existing
        // level keeps the spelling it has.
        auto& slot = node->subkeys[FoldName(part)];
        if (!slot) {
            slot = std::make_unique<KeyNode>();
            slot->name = part;
            ++created;
        }
        node = slot.get();
    }
    if (createdLevels) *createdLevels = created;
    return *node;
}

bool KeyNode::Remove(const KeyPath& path) {
    // A node cannot remove itself, and the parent path below needs at least one part.
    if (path.empty()) return false;
    KeyNode* parent = Find(KeyPath(path.begin(), path.end() - 1));
    return parent && parent->subkeys.erase(FoldName(path.back())) > 0;
}

}  // namespace vl::win::registry
