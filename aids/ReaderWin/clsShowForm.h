// clsShowForm, the reader's COM object. Creating it reads the settings (a failure fails the
// creation); TickerText reads them again and shows the mode's window with the words; WordNo marks
// a word; releasing it closes the windows. The text and the windows belong to the process, so a
// later object finds the text of an earlier one until its own first TickerText.
#pragma once

#include "interfaces/ReaderWin.h"

namespace vl::readerwin {

inline constexpr std::u16string_view kShowFormProgId = u"ReaderWin.clsShowForm";

HRESULT CreateClsShowForm(REFIID iid, void** object);

}  // namespace vl::readerwin
