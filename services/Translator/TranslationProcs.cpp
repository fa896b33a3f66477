/*
 * Builds the translation service's request address. GetOnlineTransUrl takes today's day number and
 * hands it to TranslationUrl, which shifts the day key and the text with Encode and makes every
 * value fit for a query with URLEncode. Encode and URLEncode trap their own errors, so a part that
 * fails becomes empty text after its box and the address is still put together. GetDaysOfYear
 * raises its error again, which leaves the whole address empty.
 */
#include "services/Translator/TranslationProcs.h"

#include <array>
#include <chrono>

#include "platform/base/text.h"
#include "platform/desktop/message_box.h"
#include "platform/vb/error.h"
#include "platform/vb/trap.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace vl::translator {
namespace {

constexpr std::u16string_view kBoxTitle = u"Translator";

// The routine's error box, then the empty result.
std::u16string Trapped(std::u16string_view routine, const vb::ErrorInfo& error) {
    desktop::ShowMessageBox(error.description + std::u16string(routine), desktop::kOkOnly,
                            kBoxTitle);
    return {};
}

// The ANSI code of one character ("?" for one the code page lacks).
int AnsiCode(char16_t c) {
    // The cast to unsigned char keeps codes above 127 positive: byte E9 counts as 233, not as -23.
    const std::string ansi = text::ToAnsi(std::u16string_view(&c, 1));
    return ansi.empty() ? int('?') : int(static_cast<unsigned char>(ansi[0]));
}

// Which codes stay as they are in an address (SetSafeChars).
const std::array<bool, 256>& SafeChars() {
    // Built once, on first use. It has 256 entries, so a caller must rule out larger codes before
    // indexing it.
    static const std::array<bool, 256> safe = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        return table;
    }();
    return safe;
}

}  // namespace

std::u16string RequestKey(std::u16string_view dataFolder) {
    // The default is empty text, so a missing file or entry gives an empty key, which callers have
    // to check for.
    return win::profile::GetStringW(win::JoinPath(dataFolder, u"Config.ini"), kKeySection, kKeyName,
                                    u"", 256);
}

int DayNumber(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days date =
        year_month_day{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
    const sys_days newYear = year_month_day{std::chrono::year(year), January, 1d};
    // The difference counts from 0, hence the 1 added. 1 March is day 61 in 2024 (31 + 29 + 1) and
    // day 60 in 2023.
    return int((date - newYear).count()) + 1;
}

std::u16string GetDaysOfYear() {
    return vb::OnErrorGoTo(
        [] {
            const auto now = win::LocalNow();
            return text::FromUtf8(std::to_string(DayNumber(now.year, now.month, now.day)));
        },
        [](const vb::ErrorInfo& error) -> std::u16string {
            // Called for its box only. The throw after it reaches the caller's own trap, so the
            // user sees a second box, with GetOnlineTransUrl's name.
            Trapped(u"GetDaysOfYear", error);
            throw vb::RuntimeError(error);
        });
}

std::u16string Encode(std::u16string_view text, std::u16string_view key, int shift) {
    return vb::OnErrorGoTo(
        [&] {
            std::u16string out;
            for (std::size_t i = 1; i <= text.size(); ++i) {
                // Checked inside the loop, so an empty key is an error only when there is text to
                // shift; empty text gives an empty result with any key.
                if (key.empty()) vb::Raise(11);  // division by zero
                // With a key of three characters and shift 0, the key positions used run 1, 2, 1,
                // 1, 2, 1, because every third remainder is 0 and is replaced by 1.
                std::size_t at = (i + std::size_t(shift)) % key.size();
                if (at == 0) at = 1;
                const int code = AnsiCode(text[i - 1]) + AnsiCode(key[at - 1]) - 2 * shift;
                // The sum of two codes can leave the range of one byte: 233 + 120 = 353 raises the
                // error, and the whole result is then empty.
                if (code < 0 || code > 255) vb::Raise(vb::kInvalidProcedureCall);
                out += char16_t(code);
            }
            return out;
        },
        [](const vb::ErrorInfo& error) { return Trapped(u"Encode", error); });
}

std::u16string URLEncode(std::u16string_view text) {
    return vb::OnErrorGoTo(
        [&] {
            static constexpr char16_t kHex[] = u"0123456789ABCDEF";
            std::u16string out;
            for (const char16_t c : text) {
                // Has to come before the SafeChars lookup, whose table ends at 255.
                if (c > 255) vb::Raise(vb::kSubscriptOutOfRange);
                if (c == u' ') {
                    out += u'+';
                } else if (SafeChars()[c]) {
                    out += c;
                } else {
                    out += u'%';
                    // The high four bits give the first digit, the low four the second: code 233
                    // becomes "%E9".
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                }
            }
            return out;
        },
        [](const vb::ErrorInfo& error) { return Trapped(u"URLEncode", error); });
}

std::u16string TranslationUrl(const TranslationRequest& request, int dayNumber,
                              std::u16string_view requestKey) {
    // baseUrl is put in front unchanged and each parameter starts with "&", so it must already
    // contain the start of the query.
    const std::u16string dest = request.dest.empty() ? u"Spanish" : request.dest;
    // The languages and colours are values of the query: encoded, so that no text of theirs
    // can add or replace a parameter (plain words come out unchanged).
    std::u16string url = request.baseUrl + u"&source=" + URLEncode(request.source) + u"&dest=" +
                         URLEncode(dest) + u"&fg=" + URLEncode(request.fg) + u"&bg=" +
                         URLEncode(request.bg);
    const std::u16string nul(1, u'\0');
    // A key of one zero character with shift 0 adds nothing, so Encode only turns the text into
    // its ANSI codes. This keeps it within the 255 that URLEncode accepts.
    const std::u16string value = Encode(request.text, nul, 0);
    const std::u16string day = text::FromUtf8(std::to_string(dayNumber));
    // The zero character after the day comes out as the key's own code, and the "0" is shifted
    // separately, starting at key position 1 again. For day 5 and key "ab" the codes are 150, 97
    // and 145, sent as "%96a%91".
    const std::u16string keyPart = Encode(day + nul, requestKey, 0) + Encode(u"0", requestKey, 0);
    return url + u"&key=" + URLEncode(keyPart) + u"&value=" + URLEncode(value);
}

std::u16string GetOnlineTransUrl(const TranslationRequest& request,
                                 std::u16string_view requestKey) {
    return vb::OnErrorGoTo(
        [&] {
            const std::u16string day = GetDaysOfYear();
            return TranslationUrl(request, std::stoi(text::ToUtf8(day)), requestKey);
        },
        [](const vb::ErrorInfo& error) { return Trapped(u"GetOnlineTransUrl", error); });
}

}  // namespace vl::translator
