#include "platform/html/detected_charset.h"

#include <uchardet.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace vl::html::detail {
namespace {

struct DetectorDeleter {
    void operator()(uchardet_t detector) const { uchardet_delete(detector); }
};
using Detector = std::unique_ptr<std::remove_pointer_t<uchardet_t>, DetectorDeleter>;

// The detector's names of the encodings taken, and the standard's label of each. UHC is the
// detector's name for what the standard calls EUC-KR (Windows' code page 949); GBK reads as
// gb18030 reads it.
constexpr struct {
    std::string_view detected, label;
} kTaken[] = {
    {"SHIFT_JIS", "Shift_JIS"}, {"EUC-JP", "EUC-JP"}, {"BIG5", "Big5"},
    {"GB18030", "gb18030"},     {"EUC-KR", "EUC-KR"}, {"UHC", "EUC-KR"},
};

}  // namespace

const Encoding* DetectedEncoding(std::string_view bytes) {
    const auto high =
        std::ranges::find_if(bytes, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (high == bytes.end()) return nullptr;
    bytes = bytes.substr(std::size_t(high - bytes.begin()), kDetectionBytes);
    const Detector detector(uchardet_new());
    if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0)
        return nullptr;
    uchardet_data_end(detector.get());
    const std::string_view detected = uchardet_get_charset(detector.get());
    for (const auto& taken : kTaken)
        if (detected == taken.detected) return EncodingOfLabel(taken.label);
    return nullptr;
}

}  // namespace vl::html::detail
