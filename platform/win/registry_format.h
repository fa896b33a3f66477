// The text form of a hive file (described in registry.h): one tree in, the file's bytes out, and
// back. Every value of every type comes back byte for byte.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/win/registry_tree.h"

namespace vl::win::registry {

// `expectedSize` (the file's size before the change, say) is room made for the text at once.
std::string FormatHive(const KeyNode& root, std::size_t expectedSize = 0);
// The tree the file holds, or nullptr when it is not a well-formed hive file.
std::unique_ptr<KeyNode> ParseHive(std::string_view bytes);

}  // namespace vl::win::registry
