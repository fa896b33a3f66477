// clsPdfWatch as its host reaches it: the COM class over the monitor (clsPdfWatch.h), raising
// PDFNav through its connection point.
#pragma once

#include <string_view>

#include "interfaces/PdfWatch.h"

namespace vl::pdfwatch {

inline constexpr std::u16string_view kPdfWatchProgId = u"PdfWatch.clsPdfWatch";

HRESULT CreateClsPdfWatch(REFIID iid, void** object);

}  // namespace vl::pdfwatch
