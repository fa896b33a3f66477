#include "platform/html/charset_converter.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace vl::html::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

class Converter {
public:
    explicit Converter(const char* from) : cd_(iconv_open("UTF-8", from)) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

}  // namespace

std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* encoding) {
    Converter converter(encoding);
    if (!converter.valid()) return std::nullopt;
    // A byte read gives at most four bytes of UTF-8 (a pair of Big5 may read as a letter and an
    // accent, a U+FFFD stands for one byte); most text takes far less, so the output grows to
    // that bound only as it must.
    const std::size_t most = 4 * bytes.size() + 16;
    std::string out(std::min(most, bytes.size() + bytes.size() / 2 + 16), '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t written = 0;
    // Each turn reads a byte or more, or grows the output (a few times at most).
    for (std::size_t turn = 0; inLeft > 0 && turn <= bytes.size() + 64; ++turn) {
        char* to = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t done = iconv(converter.get(), &in, &inLeft, &to, &outLeft);
        written = out.size() - outLeft;
        if (done != static_cast<std::size_t>(-1)) break;
        const int error = errno;
        if (error == E2BIG) {
            if (out.size() >= most) break;  // cannot happen by the bound above
            out.resize(std::min(most, 2 * out.size()));
            continue;
        }
        if (out.size() - written < kReplacement.size()) {
            if (out.size() >= most) break;
            out.resize(std::min(most, 2 * out.size()));
        }
        out.replace(written, kReplacement.size(), kReplacement);
        written += kReplacement.size();
        if (error != EILSEQ) break;  // a sequence cut off at the end, or the converter failed
        ++in;
        --inLeft;
    }
    // A converter that keeps a state (ISO-2022-JP) writes what it holds back.
    char* to = out.data() + written;
    std::size_t outLeft = out.size() - written;
    iconv(converter.get(), nullptr, nullptr, &to, &outLeft);
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace vl::html::detail
