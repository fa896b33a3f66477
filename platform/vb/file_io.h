// The runtime's sequential text files: "Open ... For Input" with "Line Input", "For Output" and
// "For Append" with "Print". Files are ANSI (Windows-1252); lines cross as UTF-16. Failures raise
// the runtime's file errors: 53 file not found, 76 path not found, 70 permission denied, 75 any
// other access failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/hresult.h"

namespace vl::vb {

// The error number for a failed file operation of the platform layer.
std::int32_t FileErrorNumber(LSTATUS error);

// Every line of the file. CR LF, a lone CR and a lone LF each end a line; a last line without a
// line end counts, a line end at the very end of the file adds no empty line.
std::vector<std::u16string> ReadLines(std::u16string_view path);

// Replaces the file with the lines, each followed by CR LF. The new file is written whole
// before it replaces the old one, so a failure leaves the previous file as it was.
void WriteLines(std::u16string_view path, const std::vector<std::u16string>& lines);

// Adds one line and CR LF at the end of the file, creating the file when it is missing.
void AppendLine(std::u16string_view path, std::u16string_view line);

}  // namespace vl::vb
