// One hive in memory: a tree of keys, each with its values. Names are found without regard to
// letter case (by their folded form) and keep the case they were created with; subkeys are listed
// in the order of their folded names, values in the order they were written (a value written
// again keeps its place), as the platform lists them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/registry.h"

namespace vl::win::registry {

// A key path split at its "\" separators (empty parts are dropped).
using KeyPath = std::vector<std::u16string>;
KeyPath SplitKeyPath(std::u16string_view path);
KeyPath JoinKeyPaths(const KeyPath& first, const KeyPath& second);

// The form a name is found by.
std::u16string FoldName(std::u16string_view name);

// Text data as stored: UTF-16 code units, low byte first (an odd last byte is no unit).
std::u16string UnitsOfBytes(const std::vector<std::uint8_t>& bytes);
void AppendUnitBytes(std::vector<std::uint8_t>& bytes, std::u16string_view units);

struct NamedValue {
    std::u16string name;
    Value value;
};

struct KeyNode {
    std::u16string name;
    std::vector<NamedValue> values;                              // in the order written
    std::map<std::u16string, std::unique_ptr<KeyNode>> subkeys;  // by folded name

    const KeyNode* Find(const KeyPath& path) const;
    KeyNode* Find(const KeyPath& path);
    const NamedValue* FindValue(std::u16string_view valueName) const;
    NamedValue* FindValue(std::u16string_view valueName);
    // Removes the value; false when there is none.
    bool RemoveValue(std::u16string_view valueName);

    // The key at `path`, creating the missing levels; *createdLevels counts the new ones.
    KeyNode& Make(const KeyPath& path, std::size_t* createdLevels = nullptr);
    // Removes the key at `path` with everything below it; false when there is none.
    bool Remove(const KeyPath& path);
};

}  // namespace vl::win::registry
