/*
 * Looks variables up in the process environment, converting between UTF-16 and UTF-8, and expands
 * percent references by that same lookup.
 */
#include "platform/win/environment.h"

#include <cstdlib>

#include "platform/base/text.h"

extern char** environ;

namespace vl::win {

std::optional<std::u16string> GetEnvironmentVariable(std::u16string_view name) {
    if (name.empty()) return std::nullopt;
    const std::string utf8 = text::ToUtf8(name);
    // The exact name wins; otherwise the first entry of `environ` that matches without regard to
    // case.
    if (const char* value = std::getenv(utf8.c_str())) return text::FromUtf8(value);
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view line(*entry);
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (text::EqualsNoCase(text::FromUtf8(line.substr(0, equals)), name))
            return text::FromUtf8(line.substr(equals + 1));
    }
    return std::nullopt;
}

std::u16string ExpandEnvironmentStrings(std::u16string_view text) {
    std::u16string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto open = text.find(u'%', at);
        if (open == std::u16string_view::npos) break;
        const auto close = text.find(u'%', open + 1);
        if (close == std::u16string_view::npos) break;
        out.append(text.substr(at, open - at));
        const auto name = text.substr(open + 1, close - open - 1);
        // An empty name counts as not set, so "%%" comes out unchanged.
        if (const auto value = GetEnvironmentVariable(name)) {
            out += *value;
            at = close + 1;
        } else {
            out += u'%';
            out.append(name);
            // In "%X%Y%" with X not set, `open` is 0 and `close` 2: "%X" is written and the scan
            // resumes at 2, where "%Y%" is found. The sign at `close` is not written here, or it
            // would appear twice.
            at = close;  // the closing sign may open the next reference
        }
    }
    // Copies what follows the last reference, including a percent sign without a partner.
    out.append(text.substr(at));
    return out;
}

}  // namespace vl::win
