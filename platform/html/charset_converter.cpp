#include "platform/html/charset_converter.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/text.h"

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

// A byte the converter refuses where the standard reads it alone as a character: 0x80 is the
// euro sign in GBK and gb18030 (both read by the GB 18030 converter) and U+0080 in Shift_JIS.
std::optional<char32_t> ByteReadAlone(const char* encoding, unsigned char byte) {
    if (byte != 0x80) return std::nullopt;
    if (std::strcmp(encoding, "GB18030") == 0) return U'\u20AC';
    if (std::strcmp(encoding, "CP932") == 0) return U'\u0080';
    return std::nullopt;
}

// The converted text, grown as the converter needs room, never past `most` bytes.
class Output {
public:
    Output(std::size_t first, std::size_t most)
        : out_(std::max<std::size_t>(1, std::min(first, most)), '\0'), most_(most) {}

    char* at() { return out_.data() + written_; }
    std::size_t left() const { return out_.size() - written_; }
    void Wrote(std::size_t leftAfter) { written_ = out_.size() - leftAfter; }
    // False when the output is at its bound already.
    bool Grow() {
        if (out_.size() >= most_) return false;
        out_.resize(std::min(most_, 2 * out_.size()));
        return true;
    }
    bool Append(std::string_view s) {
        while (left() < s.size())
            if (!Grow()) return false;
        out_.replace(written_, s.size(), s);
        written_ += s.size();
        return true;
    }
    std::string Take() && {
        out_.resize(written_);
        return std::move(out_);
    }

private:
    std::string out_;
    std::size_t written_ = 0;
    const std::size_t most_;
};

}  // namespace

std::optional<std::string> ConvertToUtf8(std::string_view bytes, const char* encoding,
                                         std::size_t firstRoom) {
    Converter converter(encoding);
    if (!converter.valid()) return std::nullopt;
    // A byte read gives at most four bytes of UTF-8 (a pair of Big5 may read as a letter and an
    // accent, a U+FFFD stands for one byte); most text takes far less, so the output grows to
    // that bound only as it must.
    Output out(firstRoom ? firstRoom : bytes.size() + bytes.size() / 2 + 16,
               MostUtf8For(bytes.size()));
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    // Each turn reads a byte or more, or grows the output (a few times at most).
    for (std::size_t turn = 0; inLeft > 0 && turn <= bytes.size() + 64; ++turn) {
        char* to = out.at();
        std::size_t outLeft = out.left();
        const std::size_t done = iconv(converter.get(), &in, &inLeft, &to, &outLeft);
        out.Wrote(outLeft);
        if (done != static_cast<std::size_t>(-1)) break;
        const int error = errno;
        if (error == E2BIG) {
            if (!out.Grow()) break;  // cannot happen by the bound above
            continue;
        }
        const auto byte = static_cast<unsigned char>(*in);
        std::string read(kReplacement);
        if (const auto alone = ByteReadAlone(encoding, byte); alone && error == EILSEQ) {
            read.clear();
            text::AppendUtf8(read, *alone);
        }
        if (!out.Append(read)) break;
        if (error != EILSEQ) break;  // a sequence cut off at the end, or the converter failed
        ++in;
        --inLeft;
    }
    // A converter may hold back what it has read (a letter that a mark may still join, a shift
    // state to close): it writes it out when flushed, and needs room to, so the flush is repeated
    // with more room until it is done.
    for (int turn = 0; turn < 64; ++turn) {
        char* to = out.at();
        std::size_t outLeft = out.left();
        const std::size_t done = iconv(converter.get(), nullptr, nullptr, &to, &outLeft);
        out.Wrote(outLeft);
        if (done != static_cast<std::size_t>(-1) || errno != E2BIG || !out.Grow()) break;
    }
    return std::move(out).Take();
}

}  // namespace vl::html::detail
