/*
 * Answers the translator's COM calls. Look-ups and questions about the window go to the
 * TranslatorClass object held inside, while the key text, the number, the day text and the
 * character shift come from the free functions below and the per-thread random engine. Members
 * that look up, cut key text, shift characters or ask about the window run inside vb::ComMember
 * and return its HRESULT.
 */
#include "services/Translator/TranslatorObject.h"

#include <cmath>
#include <random>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/connection_point.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/vb/com_member.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/clock.h"
#include "services/Translator/TranslationProcs.h"
#include "services/Translator/TranslatorClass.h"

namespace vl::translator {
namespace {

// The fixed text that getText takes its sections from: 120 printable characters, blanks among
// them.
constexpr std::u16string_view kKeyText =
    u"Qv7 mRt2 Kx9pLw 4Zc Hs8dNf 1Gy6 Ub3 Je5oTq Vi0 Wk Ea7 Rl2 Ym4 Xn9 Cf1 Dp6 Bg3 Sh8 Tj5 "
    u"Ok0 Pl2 Qm7 Nr4 Ls9 Mt1 Ku6 Jv3 Hw";
// KeyTextSection relies on this size: the largest start (80), the fixed 20 and the largest random
// cut (20) add up to 120, so its length can reach 0 but not go below.
static_assert(kKeyText.size() == 120);

// The engine is seeded once per thread and then kept, so calls on one thread continue one sequence
// and need no lock.
double RandomFraction() {
    static thread_local std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

class TranslatorObject final
    : public com::Object<
          com::AlsoAnswers<com::Dual<_TranslatorClass>, IID__TranslatorClass_Earlier>,
          com::ConnectionPointContainer> {
public:
    HRESULT SetDialogLanguages(SAFEARRAY**) override { return S_OK; }
    HRESULT doLookup(BSTR* val, BSTR* valsource, BSTR* valDest, BSTR* valFg, BSTR* valBg,
                     BSTR* SourceLanguages, BSTR* DestLanguages, BSTR* URL) override {
        // Null pointers are refused for all eight arguments, though only val and URL are passed
        // on.
        if (!val || !valsource || !valDest || !valFg || !valBg || !SourceLanguages ||
            !DestLanguages || !URL)
            return E_POINTER;
        return vb::ComMember(kTranslatorProgId,
                             [&] { core_.doLookup(vb::In(*val), vb::In(*URL)); });
    }
    HRESULT getText(BSTR* result) override {
        return vb::ComMember(kTranslatorProgId, [&] {
            vb::Out(result, KeyTextSection(RandomFraction(), RandomFraction()));
        });
    }
    HRESULT GetNumber(SHORT* result) override {
        // The fraction stays below 1, so int() gives 0 to 7 and the result lies between 2 and 9.
        return vb::Out(result, SHORT(2 + int(RandomFraction() * 8)));
    }
    HRESULT getDayOfYear(BSTR* result) override {
        const auto now = win::LocalNow();
        return vb::Out(result, DayOfYearText(now.year, now.month, now.day));
    }
    HRESULT Encode(BSTR* p_strFirst, BSTR* p_strSecond, SHORT* p_nRnd, VARIANT* result) override {
        if (!p_strFirst || !p_strSecond || !p_nRnd || !result) return E_POINTER;
        return vb::ComMember(kTranslatorProgId, [&] {
            com::Variant out(EncodeSecondForm(vb::In(*p_strFirst), vb::In(*p_strSecond), *p_nRnd));
            if (const HRESULT hr = out.Detach(result); FAILED(hr)) vb::Raise(hr);
        });
    }
    HRESULT GetWindowHwnd(LONG* result) override {
        return vb::ComMember(kTranslatorProgId,
                             [&] { vb::Out(result, LONG(core_.GetWindowHwnd())); });
    }
    HRESULT IsTransShowing(VARIANT_BOOL* result) override {
        return vb::ComMember(kTranslatorProgId, [&] {
            vb::Out(result, VARIANT_BOOL(core_.IsTransShowing() ? VARIANT_TRUE : VARIANT_FALSE));
        });
    }

private:
    TranslatorClass core_;
    com::ConnectionPoint events_{*this, IID___TranslatorClass};
};

}  // namespace

std::u16string EncodeSecondForm(std::u16string_view first, std::u16string_view second, int rnd) {
    std::u16string out;
    const auto code = [](char16_t c) { return int(std::int16_t(c)); };  // AscW: 16-bit signed
    for (std::size_t i = 1; i <= first.size(); ++i) {
        if (second.empty()) vb::Raise(11);  // division by zero
        // With key "xyz" and rnd 1, i = 1 gives 1 mod 3 = 1, raised to 2, so 'y'; 'A' then becomes
        // 65 + 121 - 2 = 184. The key's first character is not reached, because the position ends
        // at 2 or more.
        std::size_t at = (std::size_t(rnd) + i - 1) % second.size();
        if (at == 0) at = 1;
        at += 1;
        if (at > second.size()) vb::Raise(vb::kInvalidProcedureCall);  // AscW of nothing
        const int sum = code(first[i - 1]) + code(second[at - 1]) - 2 * rnd;
        if (sum < -32768 || sum > 32767) vb::Raise(vb::kOverflow);
        out += char16_t(sum & 0xFFFF);
    }
    return out;
}

std::u16string KeyTextSection(double startFraction, double lengthFraction) {
    // nearbyint rounds halves to the even number in the default rounding mode, so 0.5 becomes 0
    // and 1.5 becomes 2; lround then only converts. Fractions 0.25 and 0.9 give start 20 and
    // length 120 - 20 - 20 - 18 = 62.
    const long start = std::lround(std::nearbyint(startFraction * 80));
    const long length =
        long(kKeyText.size()) - start - 20 - std::lround(std::nearbyint(lengthFraction * 20));
    return vb::Mid(kKeyText, start, length);
}

std::u16string DayOfYearText(int year, int month, int day) {
    // DayNumber counts 1 January as 1, hence the minus one: 1 February is day 32, giving "31" and
    // then "031".
    std::string digits = std::to_string(DayNumber(year, month, day) - 1);
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return text::FromUtf8(digits);
}

HRESULT CreateTranslatorClass(REFIID iid, void** object) {
    return com::CreateInstance<TranslatorObject>(iid, object);
}

}  // namespace vl::translator
