/*
 * Formats a number by splitting the pattern into elements and then pouring decimal digits into its
 * placeholders. ParseFormat yields separate element lists for the two sides of the decimal point.
 * Format scales and rounds the value to a whole number, cuts its digits at the point, and passes
 * one part to RenderWhole and the other to RenderFraction. The sign goes on last, and the text
 * overload parses its argument first and then takes the same path.
 */
#include "platform/vb/format.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/vb/convert.h"

namespace vl::vb {
namespace {

// A pattern element: a digit placeholder ("0" or "#") or literal text.
struct Element {
    char16_t placeholder = 0;  // u'0', u'#' or 0 for a literal
    std::u16string literal;
};

struct FormatPattern {
    std::vector<Element> whole, fraction;
    bool hasPoint = false;
    bool grouping = false;
    // Counts placeholders and not literals, because the result decides how many decimals the value
    // is rounded to.
    std::size_t FractionDigits() const {
        std::size_t n = 0;
        for (const auto& e : fraction)
            n += e.placeholder ? 1 : 0;
        return n;
    }
};

FormatPattern ParseFormat(std::u16string_view p) {
    FormatPattern out;
    auto* part = &out.whole;
    // Merges neighbouring literal characters into one element. It captures part by reference, so
    // after the decimal point it appends to the fraction list.
    auto literal = [&](std::u16string text) {
        if (!part->empty() && !part->back().placeholder)
            part->back().literal += text;
        else
            part->push_back({0, std::move(text)});
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char16_t c = p[i];
        if (c == u';') break;
        if (c == u'0' || c == u'#') {
            part->push_back({c, {}});
        } else if (c == u'.' && !out.hasPoint) {
            // Only the first point switches lists; a later one ends up as literal text in the
            // fraction.
            out.hasPoint = true;
            part = &out.fraction;
        } else if (c == u',' && part == &out.whole) {
            // The comma leaves no element behind, just the flag. In the fraction it is an ordinary
            // literal.
            out.grouping = true;
        } else if (c == u'\\' && i + 1 < p.size()) {
            literal(std::u16string(1, p[++i]));
        } else if (c == u'"') {
            const auto close = p.find(u'"', i + 1);
            // An unclosed quote takes the rest of the pattern as literal text. Setting i to the
            // closing quote lets the loop's own increment step over it.
            const auto end = close == std::u16string_view::npos ? p.size() : close;
            literal(std::u16string(p.substr(i + 1, end - i - 1)));
            i = end;
        } else {
            literal(std::u16string(1, c));
        }
    }
    return out;
}

// Digits of a whole number held in a double (no sign).
std::u16string WholeDigits(double v) {
    // The largest double has 309 digits before the point, so the buffer is big enough for a finite
    // value.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    std::u16string s;
    for (const char* c = buf; *c; ++c)
        s += char16_t(*c);
    // Zero becomes the empty text so that a "#" shows nothing for it, while a "0" placeholder
    // supplies its own digit.
    return s == u"0" ? u"" : s;
}

std::u16string Group(const std::u16string& digits) {
    std::u16string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the count of digits still to come is a multiple of three. With
        // 1234567 that happens at i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
        out += digits[i];
    }
    return out;
}

std::u16string RenderWhole(const FormatPattern& pat, std::u16string digits) {
    // Grouping comes before the digits are handed out, so a comma uses up a placeholder like a
    // digit. For 1234 in "#,##0" the text is "1,234": the three right placeholders take 4, 3 and
    // 2, and the leftmost takes "1,".
    if (pat.grouping) digits = Group(digits);
    std::size_t placeholders = 0;
    for (const auto& e : pat.whole)
        placeholders += e.placeholder ? 1 : 0;
    // Right to left: each placeholder takes the next digit from the right; the leftmost one takes
    // all that are left. Literals always show.
    std::u16string out;
    std::size_t remaining = digits.size();
    std::size_t seen = 0;
    for (auto it = pat.whole.rbegin(); it != pat.whole.rend(); ++it) {
        if (!it->placeholder) {
            out.insert(0, it->literal);
            continue;
        }
        ++seen;
        if (seen == placeholders) {
            std::u16string rest = digits.substr(0, remaining);
            if (rest.empty() && it->placeholder == u'0') rest = u"0";
            out.insert(0, rest);
            remaining = 0;
        } else if (remaining > 0) {
            out.insert(0, 1, digits[--remaining]);
        } else if (it->placeholder == u'0') {
            out.insert(0, 1, u'0');
        }
    }
    // Without a whole-number placeholder the digits would be lost, so they go in front: ".00"
    // turns 12.5 into "12.50".
    if (placeholders == 0) out.insert(0, digits);
    return out;
}

std::u16string RenderFraction(const FormatPattern& pat, const std::u16string& digits) {
    // Trailing "#" places drop their zeros.
    std::vector<char16_t> kinds;
    for (const auto& e : pat.fraction)
        if (e.placeholder) kinds.push_back(e.placeholder);
    std::size_t keep = digits.size();
    // digits holds one character per placeholder in the fraction, which keeps the index into kinds
    // in range. For 1.5 in "0.0#" the digits are "50"; the final zero belongs to a "#" and is
    // dropped, leaving "1.5".
    while (keep > 0 && kinds[keep - 1] == u'#' && digits[keep - 1] == u'0')
        --keep;
    std::u16string out;
    std::size_t d = 0;
    for (const auto& e : pat.fraction) {
        if (!e.placeholder)
            out += e.literal;
        else if (d < keep)
            out += digits[d++];
    }
    return out;
}

}  // namespace

std::u16string Format(double value, std::u16string_view pattern) {
    const FormatPattern pat = ParseFormat(pattern);
    const std::size_t decimals = pat.FractionDigits();
    // Works on the absolute value, so a negative number rounds the same way as its positive twin.
    // 3.14159 in "0.00" becomes 314, later cut into "3" and "14".
    const double scaled = std::round(std::fabs(value) * std::pow(10.0, double(decimals)));
    std::u16string all = WholeDigits(scaled);
    // Pads so that at least one digit stands before the cut. 0.05 in "0.00" scales to "5" and is
    // padded to "005", which splits into "0" and "05". Without this the substr positions below
    // would wrap around.
    all.insert(0, decimals + 1 > all.size() ? decimals + 1 - all.size() : 0, u'0');
    std::u16string whole = all.substr(0, all.size() - decimals);
    const std::u16string fraction = all.substr(all.size() - decimals);
    while (!whole.empty() && whole.front() == u'0')
        whole.erase(0, 1);

    std::u16string out = RenderWhole(pat, whole);
    const std::u16string frac = RenderFraction(pat, fraction);
    if (pat.hasPoint) out += u'.' + frac;
    // Judged after rounding, so -0.001 in "0.00" comes out as "0.00" without a minus sign.
    const bool zero = scaled == 0;
    if (value < 0 && !zero) out.insert(0, 1, u'-');
    return out;
}

std::u16string Format(std::u16string_view expression, std::u16string_view pattern) {
    const auto number = ParseNumber(expression);
    if (!number) return std::u16string(expression);
    return Format(*number, pattern);
}

}  // namespace vl::vb
