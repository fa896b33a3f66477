// The translator's request address: the service's base address with the two languages, the two
// colours and two parameters in the program's own character shift (a day key and the text).
//
// Texts in the shift are ANSI: each character stands for its code in the ANSI code page (a
// character the code page lacks becomes "?"), and the shift's result holds one char16_t per code.
// Every routine here traps its errors as the window expects: a message box with the error's
// description followed directly by the routine's name, and an empty result; GetDaysOfYear
// raises its error again after its box, so its caller fails as well.
#pragma once

#include <string>
#include <string_view>

namespace vl::translator {

// The request key is read from the data folder's Config.ini, section [config]: it is shared with
// the translation service and kept out of the program.
inline constexpr std::u16string_view kKeySection = u"config";
inline constexpr std::u16string_view kKeyName = u"TranslateKey";
std::u16string RequestKey(std::u16string_view dataFolder);
// What the user is told when no key is set (the shipped Config.ini sets none).
inline constexpr std::u16string_view kNoRequestKey =
    u"Translation is not set up: the translation service's key (TranslateKey in the [config] "
    u"section of Config.ini in the data folder) is empty.";

// The day's number in its year: 1 on 1 January.
int DayNumber(int year, int month, int day);
// Today's DayNumber, as decimal digits.
std::u16string GetDaysOfYear();

// For each position i of text (from 1): its ANSI code plus the ANSI code of key at position
// (i + shift) mod len(key) (0 meaning 1), minus twice shift; one char16_t per resulting code,
// which must lie within 0 to 255.
std::u16string Encode(std::u16string_view text, std::u16string_view key, int shift);
// Blank: "+"; "0"-"9", "A"-"Z", "a"-"z" stay; any other code up to 255: "%" and two upper-case
// hexadecimal digits; a code above 255 is an error.
std::u16string URLEncode(std::u16string_view text);

struct TranslationRequest {
    std::u16string text, fg, bg, dest, source, baseUrl;
};
// The whole address for the day `dayNumber` (DayNumber) and the request key. The languages and
// colours are URL-encoded as values; an empty target is "Spanish".
std::u16string TranslationUrl(const TranslationRequest& request, int dayNumber,
                              std::u16string_view requestKey);
// The same for today (GetOnlineTransUrl).
std::u16string GetOnlineTransUrl(const TranslationRequest& request, std::u16string_view requestKey);

}  // namespace vl::translator
