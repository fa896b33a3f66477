// The PDF viewer's major version, from its file's version resource.
#pragma once

#include <cstdint>
#include <string_view>

namespace vl::firstrun {

// `path` is the viewer's executable (quotation marks are removed) or, with byFileName false, the
// name of a module loaded in the process. 1 when the company name does not hold "Adobe" or the
// version does not start with a number; else the version's first part ("11.0.23.20" gives 11).
// Traps nothing: an Adobe file without a version text raises "Subscript out of range".
std::int32_t ReadViewerVersion(std::u16string_view path, bool byFileName);

}  // namespace vl::firstrun
