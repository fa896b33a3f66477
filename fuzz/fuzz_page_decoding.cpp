// A page's bytes in every encoding against the decoding oracle (platform/html/tests/
// decoding_oracle.h): a single-byte encoding reads one character a byte by its index, a
// multi-byte encoding and UTF-16 read as the Encoding Standard's own decoders over its own index
// files read, and UTF-8 made well-formed agrees with its check. A failure aborts with the
// encoding and what went wrong.
//
// An input's first byte chooses the encoding (modulo the number of labels below); the rest are
// the page's bytes, 4,096 at most.
// sources: platform/html/page_encoding.cpp platform/html/encoding_labels.cpp
// sources: platform/html/declared_charset.cpp platform/html/single_byte_indexes.cpp
// sources: platform/html/detected_charset.cpp
// packages: uchardet
// sources: platform/html/*_decoder.cpp platform/html/multi_byte_index_*.cpp
// sources: platform/base/text.cpp platform/base/check.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/html/tests/decoding_oracle.h"

namespace {

constexpr const char* kLabels[] = {
    "utf-8",        "ibm866",       "iso-8859-2",     "iso-8859-3",   "iso-8859-4",
    "iso-8859-5",   "iso-8859-6",   "iso-8859-7",     "iso-8859-8",   "iso-8859-8-i",
    "iso-8859-10",  "iso-8859-13",  "iso-8859-14",    "iso-8859-15",  "iso-8859-16",
    "koi8-r",       "koi8-u",       "macintosh",      "windows-874",  "windows-1250",
    "windows-1251", "windows-1253", "windows-1254",   "windows-1255", "windows-1256",
    "windows-1257", "windows-1258", "x-mac-cyrillic", "gbk",          "gb18030",
    "big5",         "euc-jp",       "iso-2022-jp",    "shift_jis",    "euc-kr",
    "utf-16le",     "utf-16be"};

constexpr std::size_t kMaxBytes = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size - 1 > kMaxBytes) return 0;
    const char* label = kLabels[data[0] % std::size(kLabels)];
    const auto* encoding = vl::html::detail::EncodingOfLabel(label);
    if (!encoding) {
        std::fprintf(stderr, "no encoding for the label %s\n", label);
        std::abort();
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (const std::string wrong = vl::html::testing::CheckDecoding(*encoding, bytes);
        !wrong.empty()) {
        std::fprintf(stderr, "%s\n", wrong.c_str());
        std::abort();
    }
    return 0;
}
