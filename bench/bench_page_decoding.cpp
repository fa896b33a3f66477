// libs: vl_html
// A page in each multi-byte encoding read into UTF-8 by the page model's decoders (the Encoding
// Standard's, multi_byte_decoders.h), side by side with the C library's converter (iconv), which
// read these pages before them: at 64 KB, 1 MB and 4 MB of text that is mostly two-byte
// characters, a tag of ASCII every few words. The counter ours_MB_per_s is our decoders' speed;
// ratio is our time over iconv's. Both must grow linearly with the page: the speed at 4 MB within
// a little of the speed at 64 KB. Measured on 8 busy cores (medians of three): gb18030 140-148
// MB/s at every size (ratio 2.0-2.2), Big5 160-296 (1.6-2.2), EUC-JP 330 (1.4), Shift_JIS 330-350
// (1.0-1.15), EUC-KR 345-357 (0.95-1.03), ISO-2022-JP 390-405 (1.1-1.24): a 4 MB page in 30 ms
// at the most, against the seconds its build takes.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "bench/side_by_side.h"
#include "platform/html/encoding_labels.h"
#include "platform/html/page_encoding.h"

namespace {

struct Encoding {
    const char* label;
    const char* iconvName;  // the converter's table that read the encoding before
    int firstLead, lastLead, firstTrail, lastTrail;  // a block of pairs both read alike
};

constexpr Encoding kEncodings[] = {
    {"gb18030", "GB18030", 0xB0, 0xD6, 0xA1, 0xFE},
    {"big5", "BIG5-HKSCS", 0xA4, 0xC5, 0xA1, 0xFE},
    {"euc-jp", "EUC-JP", 0xB0, 0xCE, 0xA1, 0xFE},
    {"shift_jis", "CP932", 0x89, 0x97, 0x40, 0x7E},
    {"euc-kr", "CP949", 0xB0, 0xC8, 0xA1, 0xFE},
    {"iso-2022-jp", "ISO-2022-JP", 0x30, 0x4E, 0x21, 0x7E},
};

// Pairs of the encoding's block, eight to a word and a tag every few words, to `bytes` bytes.
std::string Page(const Encoding& e, std::size_t bytes) {
    const bool escapes = std::string_view(e.label) == "iso-2022-jp";
    std::string page = "<html><body><p>";
    int lead = e.firstLead, trail = e.firstTrail;
    for (std::size_t word = 0; page.size() < bytes; ++word) {
        if (escapes) page += "\x1B$B";
        for (int i = 0; i < 8; ++i) {
            page += char(lead);
            page += char(trail);
            if (++trail > e.lastTrail) {
                trail = e.firstTrail;
                if (++lead > e.lastLead) lead = e.firstLead;
            }
        }
        if (escapes) page += "\x1B(B";
        page += word % 6 == 5 ? "</p>\n<p>" : " ";
    }
    return page;
}

// The text as the converter reads it, the whole page in one call (the pages are well-formed).
std::string Iconv(iconv_t converter, const std::string& page) {
    std::string out(4 * page.size() + 16, '\0');
    char* in = const_cast<char*>(page.data());
    std::size_t inLeft = page.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    iconv(converter, &in, &inLeft, &to, &outLeft);
    iconv(converter, nullptr, nullptr, &to, &outLeft);
    out.resize(out.size() - outLeft);
    return out;
}

void BM_PageDecoding(benchmark::State& state) {
    const Encoding& e = kEncodings[state.range(0)];
    const std::size_t bytes = std::size_t(state.range(1)) << 10;
    state.SetLabel(e.label);
    const std::string page = Page(e, bytes);
    const auto* encoding = vl::html::detail::EncodingOfLabel(e.label);
    const iconv_t converter = iconv_open("UTF-8", e.iconvName);
    if (!encoding || converter == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("no such encoding");
        return;
    }
    // The two read the same text: what is timed is one reading.
    const auto ours = vl::html::detail::DecodedAsUtf8(page, *encoding);
    if (!ours || *ours != Iconv(converter, page)) {
        state.SkipWithError("our decoder and iconv read the page otherwise");
        iconv_close(converter);
        return;
    }
    vl::bench::SideBySide timing;
    for (auto _ : state)
        timing.Round(
            [&] { benchmark::DoNotOptimize(vl::html::detail::DecodedAsUtf8(page, *encoding)); },
            [&] { benchmark::DoNotOptimize(Iconv(converter, page)); });
    timing.Report(state, vl::bench::Unit::Microseconds);
    if (timing.OursRuns() > 0)
        state.counters["ours_MB_per_s"] = double(page.size()) * 1e3 / timing.OursMedianNs();
    iconv_close(converter);
}

void PageSizes(benchmark::internal::Benchmark* b) {
    for (int e = 0; e < int(std::size(kEncodings)); ++e)
        for (const int kb : {64, 1024, 4096})
            b->Args({e, kb});
}

}  // namespace

BENCHMARK(BM_PageDecoding)
    ->Apply(PageSizes)
    ->ComputeStatistics("min", vl::bench::Min)
    ->UseRealTime();

BENCHMARK_MAIN();
