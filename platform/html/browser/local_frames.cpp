#include "platform/html/browser/local_frames.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/base/text.h"
#include "platform/win/files.h"

namespace vl::html::model {
namespace {

namespace fs = std::filesystem;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string WithoutEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const int high = s[i] == '%' && i + 2 < s.size() ? HexValue(s[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(s[i + 2]) : -1;
        if (low < 0) {
            out.push_back(s[i]);
            continue;
        }
        out.push_back(char(high * 16 + low));
        i += 2;
    }
    return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// A scheme before a colon ("http:", "about:"), as an address begins; a single letter is a
// drive, which a path of this machine does not have either.
bool HasOtherScheme(std::string_view src) {
    const std::size_t colon = src.find(':');
    if (colon == std::string_view::npos || colon < 2) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = src[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

// The file an address names (a frame's src, a page's base), relative to `holder` as an address
// is to the page it is in (beside it: a path ending in '/' is a folder's); nothing for an
// address that names no file here, or a relative one without a holder.
std::optional<fs::path> FileOf(std::u16string_view src, const std::optional<fs::path>& holder) {
    std::string s = text::ToUtf8(src);
    // An address's blanks at its ends are not part of it.
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && blank(s[start]))
        ++start;
    s.erase(0, start);
    s = s.substr(0, s.find_first_of("?#"));
    for (char& c : s)
        if (c == '\\') c = '/';
    if (StartsWithNoCase(s, "file:")) {
        s.erase(0, 5);
        // file://host/path: only this machine's files, its name empty or "localhost".
        if (s.starts_with("//")) {
            const std::size_t slash = s.find('/', 2);
            const std::string_view host = std::string_view(s).substr(2, slash - 2);
            if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost")))
                return std::nullopt;
            s.erase(0, slash == std::string::npos ? s.size() : slash);
        }
        if (!s.starts_with('/')) return std::nullopt;
    } else if (HasOtherScheme(s)) {
        return std::nullopt;
    }
    s = WithoutEscapes(s);
    if (s.empty() || s.find('\0') != std::string::npos) return std::nullopt;
    const fs::path named(s);
    if (named.is_absolute()) return named.lexically_normal();
    if (!holder) return std::nullopt;
    return (holder->parent_path() / named).lexically_normal();
}

// Where a page's relative srcs are taken from: the file its base names, taken against the page
// (a base of blanks, a query or a fragment alone is the page's own address); nothing when the
// base names no file here.
std::optional<fs::path> BaseFile(std::u16string_view base, const fs::path& page) {
    if (auto file = FileOf(base, page)) return file;
    const std::size_t first = base.find_first_not_of(u" \t\n\r\f");
    if (first == std::u16string_view::npos || base[first] == u'?' || base[first] == u'#')
        return page;
    return std::nullopt;
}

}  // namespace

std::optional<FramePage> LocalPage(const fs::path& file) {
    const auto seen = win::files::StatHostFile(file);
    if (!seen || !seen->regular || seen->size > kMaxFramePageBytes) return std::nullopt;
    std::error_code error;
    fs::path place = fs::weakly_canonical(fs::absolute(file, error), error);
    if (error) place = fs::absolute(file, error).lexically_normal();
    FramePage page;
    page.place = text::FromUtf8(place.string());
    page.identity =
        text::FromUtf8(std::to_string(seen->device) + ":" + std::to_string(seen->number));
    page.bytes = std::size_t(seen->size);
    const std::size_t bound = seen->size == 0 ? kMaxUnsizedFramePageBytes : kMaxFramePageBytes;
    page.read = [file, seen = *seen, bound](std::size_t maxBytes) {
        return win::files::ReadRegularHostFile(file, seen, std::min(maxBytes, bound));
    };
    return page;
}

FramePages LocalFramePages() {
    return [](std::u16string_view src, std::u16string_view holder,
              std::u16string_view base) -> std::optional<FramePage> {
        // A relative src is taken against the page's base, itself taken against the page; a
        // base that names no file here (an http: address) leaves relative srcs nothing to name.
        const fs::path page(text::ToUtf8(holder));
        const auto file = FileOf(src, base.empty() ? page : BaseFile(base, page));
        return file ? LocalPage(*file) : std::nullopt;
    };
}

}  // namespace vl::html::model
