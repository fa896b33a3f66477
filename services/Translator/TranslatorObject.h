// TranslatorClass as its host reaches it: the COM class over TranslatorClass.h, with the
// module's random key texts and the second form of the character shift.
#pragma once

#include <string>
#include <string_view>

#include "interfaces/Translator.h"

namespace vl::translator {

inline constexpr std::u16string_view kTranslatorProgId = u"Translator.TranslatorClass";

HRESULT CreateTranslatorClass(REFIID iid, void** object);

// The second form of the shift: the key position is (rnd + i - 1) mod len(key), 0 meaning 1,
// plus one; codes and sums are 16-bit (error 6 beyond them, error 5 past the key's end).
std::u16string EncodeSecondForm(std::u16string_view first, std::u16string_view second, int rnd);
// A section of the fixed key text: from a random start of 0 to 80 (0 is error 5).
std::u16string KeyTextSection(double startFraction, double lengthFraction);
// The days since 1 January, padded to three digits ("000" on 1 January).
std::u16string DayOfYearText(int year, int month, int day);

}  // namespace vl::translator
