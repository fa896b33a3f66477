// Picture files: GIF (every frame of an animation with its delay), PNG, BMP, ICO and CUR (with
// its hot spot). The format is told by the file's first bytes, not by its name.
//
// Decoding is done by well-kept libraries, each for what it does best: giflib for GIF, because
// it hands over every frame with its own delay, disposal and transparent colour (and writes GIF
// files, which the tests use to make animations); gdk-pixbuf for PNG, BMP, ICO and CUR, whose
// loaders handle every bit depth and mask of those formats and report a cursor's hot spot. Only
// these formats reach gdk-pixbuf: a file of another kind is refused before any loader sees it.
//
// A damaged, truncated or oversized file gives an error, never a crash and never a partial
// picture; a GIF that ends after a whole frame (without its trailer, or between frames) gives
// the whole frames it holds, as browsers show it. Pictures larger than kMaxPicturePixels, and
// GIFs whose decoding would keep more than kMaxAnimationPixels in all (the screen it draws on,
// every frame as it shows, and what a frame that restores the previous picture saves), are
// refused before their pixels are allocated.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/check.h"
#include "platform/gdi/geometry.h"
#include "platform/gdi/image.h"

namespace vl::gdi {

enum class PictureFormat { kGif, kPng, kBmp, kIco, kCur };

inline constexpr std::int64_t kMaxPicturePixels = 8192LL * 8192LL;
inline constexpr std::int64_t kMaxAnimationPixels = 128LL * 1024 * 1024;

struct PictureFrame {
    std::shared_ptr<const Image> image;  // the whole picture as it shows at this frame
    int delayMs = 0;                     // how long it shows (a GIF's delay; 0 when none)
};

struct Picture {
    PictureFormat format = PictureFormat::kPng;
    SIZE size;
    std::vector<PictureFrame> frames;  // one for a still picture, never none
    std::optional<POINT> hotSpot;      // cursors only
    // How often a GIF animation plays: 0 for ever; absent when the file does not say (once).
    std::optional<int> loopCount;

    const Image& first() const {
        VL_CHECK(!frames.empty(), "a picture without frames");
        return *frames.front().image;
    }
};

enum class PictureError {
    kNotFound,       // no such file
    kUnreadable,     // the file could not be read
    kUnknownFormat,  // not one of the formats above
    kCorrupt,        // damaged or truncated
    kTooLarge,       // more pixels than the limits allow
};

struct PictureFailure {
    PictureError error;
    std::string detail;  // what the decoder said, for diagnostics
};

// A picture or the reason there is none.
class PictureResult {
public:
    PictureResult(Picture picture) : value_(std::move(picture)) {}
    PictureResult(PictureFailure failure) : value_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<Picture>(value_); }
    explicit operator bool() const { return ok(); }
    const Picture& value() const { return std::get<Picture>(value_); }
    Picture& value() { return std::get<Picture>(value_); }
    const Picture* operator->() const { return &value(); }
    const PictureFailure& failure() const { return std::get<PictureFailure>(value_); }

private:
    std::variant<Picture, PictureFailure> value_;
};

// Reads a picture file; `path` is a Windows path as the system builds it (or a Linux one).
PictureResult LoadPicture(std::u16string_view path);
// Decodes a picture held in memory.
PictureResult DecodePicture(std::span<const std::uint8_t> bytes);

// For tests and diagnostics: the format the first bytes announce, if any.
std::optional<PictureFormat> SniffFormat(std::span<const std::uint8_t> bytes);

}  // namespace vl::gdi
