// The local name of a downloaded PDF document: the site identifier, "-" and the document's name,
// which is the last part of its address with "%20" read as a blank. That part comes from outside,
// so it is reduced to a plain file name that cannot point anywhere but into the PDF folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/clock.h"

namespace vl::pdfwatch {

// The document name of an address: the part after the last "/", "%20" as a blank, made plain
// (MakePlainFileName). An address without "/" (or whose name reduces to nothing) gets "Download",
// the time as twelve digits (hhmmssmmddyy) and ".pdf".
std::u16string DocumentName(std::u16string_view address, const win::LocalDateTime& now);

// A name that is one file name of the folder and nothing else: separators, control characters
// and characters that Windows names cannot hold become "_", runs of dots become one dot, leading
// dots and blanks and trailing dots and blanks go, the length is bounded, and the name keeps or
// gains the ".pdf" ending. Empty when nothing is left.
std::u16string MakePlainFileName(std::u16string_view name);

// "<site>-<document name>".
std::u16string LocalFileName(std::u16string_view address, std::int32_t siteId,
                             const win::LocalDateTime& now);

}  // namespace vl::pdfwatch
