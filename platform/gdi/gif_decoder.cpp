// GIF through giflib: every frame is drawn onto the logical screen with the disposal the previous
// frame asked for, so each frame's image is the whole picture as it shows at that moment.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/decoders.h"

namespace vl::gdi::detail {

namespace {

struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* into, int length) {
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = reader->bytes.size() - reader->at;
    const std::size_t n = std::min(left, std::size_t(std::max(0, length)));
    std::memcpy(into, reader->bytes.data() + reader->at, n);
    reader->at += n;
    return int(n);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifClose>;

PictureFailure Corrupt(const char* what, int giflibError = 0) {
    std::string detail = what;
    if (giflibError != 0) {
        if (const char* text = GifErrorString(giflibError)) detail += std::string(": ") + text;
    }
    return Failed(PictureError::kCorrupt, detail);
}

// Row order of an interlaced frame: four passes.
std::vector<int> RowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            rows.push_back(y);
    }
    return rows;
}

// The pixels that decoding keeps while it draws a frame: the canvas (made with the first frame),
// the frame's picture as it shows and, for a frame that restores the previous picture
// afterwards, what lay under it.
std::int64_t PixelsKeptFor(std::int64_t screenPixels, std::int64_t framesSoFar, RECT area,
                           int disposal) {
    const std::int64_t canvas = framesSoFar == 0 ? screenPixels : 0;
    const std::int64_t saved =
        disposal == DISPOSE_PREVIOUS ? std::int64_t(area.width()) * area.height() : 0;
    return canvas + screenPixels + saved;
}

class Animation {
public:
    Animation(int width, int height) : width_(width), height_(height) {}

    // The part of the screen a frame covers.
    RECT FrameRect(const GifImageDesc& desc) const {
        return Intersect(RectOfSize(desc.Left, desc.Top, desc.Width, desc.Height),
                         {0, 0, width_, height_});
    }

    // Draws one frame (its colour indexes row by row) over the canvas and keeps the result.
    void AddFrame(const GifImageDesc& desc, const ColorMapObject& colours,
                  const std::vector<GifByteType>& indexes, const GraphicsControlBlock& control) {
        if (canvas_.empty()) canvas_.resize(std::size_t(width_) * std::size_t(height_));
        DisposePrevious();
        previousArea_ = FrameRect(desc);
        previousDisposal_ = control.DisposalMode;
        if (previousDisposal_ == DISPOSE_PREVIOUS) saved_ = CopyOf(previousArea_);

        for (int y = 0; y < desc.Height; ++y) {
            const int cy = desc.Top + y;
            if (cy < 0 || cy >= height_) continue;
            for (int x = 0; x < desc.Width; ++x) {
                const int cx = desc.Left + x;
                if (cx < 0 || cx >= width_) continue;
                const int index =
                    indexes[std::size_t(y) * std::size_t(desc.Width) + std::size_t(x)];
                if (index == control.TransparentColor || index >= colours.ColorCount) continue;
                const GifColorType& c = colours.Colors[index];
                canvas_[std::size_t(cy) * std::size_t(width_) + std::size_t(cx)] =
                    Rgba{c.Red, c.Green, c.Blue, 255};
            }
        }
        frames_.push_back(
            {std::make_shared<const Image>(Image::FromPixels(width_, height_, canvas_)),
             control.DelayTime * 10});
    }

    std::vector<PictureFrame> TakeFrames() { return std::move(frames_); }

private:
    Rgba* Row(int y, int left) {
        return &canvas_[std::size_t(y) * std::size_t(width_) + std::size_t(left)];
    }

    std::vector<Rgba> CopyOf(const RECT& area) {
        std::vector<Rgba> copy;
        copy.reserve(std::size_t(area.width()) * std::size_t(area.height()));
        for (int y = area.top; y < area.bottom; ++y)
            copy.insert(copy.end(), Row(y, area.left), Row(y, area.left) + area.width());
        return copy;
    }

    // What the previous frame asked to be done with its area before the next one is drawn.
    void DisposePrevious() {
        if (previousDisposal_ == DISPOSE_BACKGROUND) {
            // The background shows through: browsers and the platform's picture objects
            // clear to transparent rather than to the background colour.
            const RECT& area = previousArea_;
            for (int y = area.top; y < area.bottom; ++y)
                std::fill_n(Row(y, area.left), area.width(), Rgba{});
        } else if (previousDisposal_ == DISPOSE_PREVIOUS) {
            // What lay under the previous frame's area before it was drawn comes back.
            const RECT& area = previousArea_;
            for (int y = area.top; y < area.bottom; ++y) {
                const auto from = saved_.begin() + std::ptrdiff_t(y - area.top) * area.width();
                std::copy(from, from + area.width(), Row(y, area.left));
            }
            saved_.clear();
        }
        previousDisposal_ = DISPOSAL_UNSPECIFIED;
    }

    int width_, height_;
    std::vector<Rgba> canvas_;
    RECT previousArea_{};
    int previousDisposal_ = DISPOSAL_UNSPECIFIED;
    std::vector<Rgba> saved_;  // what lay under a frame that restores it afterwards
    std::vector<PictureFrame> frames_;
};

GraphicsControlBlock NoControl() {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = 0;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    return control;
}

}  // namespace

namespace {

// One pass over the file's records. Without an animation to draw on, the frames' data is passed
// over undecoded: the pass then only measures what decoding would keep, and finds every
// descriptor and extension that is damaged, so that a file is refused before any of its pixels
// are allocated. With one, every frame is decoded onto it.
struct GifOutline {
    int width = 0, height = 0;     // of the logical screen
    std::optional<int> loopCount;  // as the file says
};

std::optional<PictureFailure> Walk(std::span<const std::uint8_t> bytes, Animation* animation,
                                   GifOutline& outline) {
    MemoryReader reader{bytes};
    int error = 0;
    GifPtr gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif) return Corrupt("not a readable GIF", error);

    const std::int64_t width = gif->SWidth, height = gif->SHeight;
    if (width <= 0 || height <= 0) return Corrupt("the picture has no size");
    if (!WithinLimits(width, height)) {
        return Failed(PictureError::kTooLarge, "the picture is larger than allowed");
    }
    outline.width = int(width);
    outline.height = int(height);

    std::int64_t frames = 0;
    std::int64_t keptPixels = 0;  // by the decoding as a whole, bounded by kMaxAnimationPixels
    const RECT screen{0, 0, int(width), int(height)};
    GraphicsControlBlock control = NoControl();
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    do {
        // A file that ends where its next record would begin, after a frame, lacks only its
        // trailer: what it holds is whole.
        if (reader.at == bytes.size() && frames > 0) break;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) {
            return Corrupt("damaged or truncated", gif->Error);
        }
        if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return Corrupt("bad frame", gif->Error);
            const GifImageDesc& desc = gif->Image;
            const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (!colours) return Corrupt("a frame without colours");
            if (desc.Width <= 0 || desc.Height <= 0) return Corrupt("a frame without size");
            const RECT area =
                Intersect(RectOfSize(desc.Left, desc.Top, desc.Width, desc.Height), screen);
            keptPixels += PixelsKeptFor(width * height, frames, area, control.DisposalMode);
            if (!WithinLimits(desc.Width, desc.Height) || keptPixels > kMaxAnimationPixels) {
                return Failed(PictureError::kTooLarge, "the animation is larger than allowed");
            }
            ++frames;
            if (!animation) {
                int codeSize = 0;
                GifByteType* block = nullptr;
                if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR) {
                    return Corrupt("damaged or truncated frame", gif->Error);
                }
                while (block) {
                    if (DGifGetCodeNext(gif.get(), &block) == GIF_ERROR) {
                        return Corrupt("damaged or truncated frame", gif->Error);
                    }
                }
                control = NoControl();
                continue;
            }
            std::vector<GifByteType> indexes(std::size_t(desc.Width) * std::size_t(desc.Height));
            for (int y : RowOrder(desc.Height, desc.Interlace)) {
                if (DGifGetLine(gif.get(), &indexes[std::size_t(y) * std::size_t(desc.Width)],
                                desc.Width) == GIF_ERROR) {
                    return Corrupt("damaged or truncated frame", gif->Error);
                }
            }
            animation->AddFrame(desc, *colours, indexes, control);
            control = NoControl();
        } else if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) {
                return Corrupt("bad extension", gif->Error);
            }
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
                DGifExtensionToGCB(block[0], block + 1, &control);
            }
            const bool looping = code == APPLICATION_EXT_FUNC_CODE && block && block[0] == 11 &&
                                 std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0;
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) {
                    return Corrupt("bad extension", gif->Error);
                }
                if (looping && block && block[0] >= 3 && block[1] == 1) {
                    outline.loopCount = block[2] | block[3] << 8;
                }
            }
        }
    } while (record != TERMINATE_RECORD_TYPE);
    if (frames == 0) return Corrupt("no frame");
    return std::nullopt;
}

}  // namespace

PictureResult DecodeGif(std::span<const std::uint8_t> bytes) {
    // The size of the whole decoding is known, and within the limits, before the first frame
    // takes memory.
    GifOutline outline;
    if (auto refused = Walk(bytes, nullptr, outline)) return std::move(*refused);
    Animation animation(outline.width, outline.height);
    if (auto failed = Walk(bytes, &animation, outline)) return std::move(*failed);

    Picture picture;
    picture.format = PictureFormat::kGif;
    picture.size = {outline.width, outline.height};
    picture.frames = animation.TakeFrames();
    picture.loopCount = outline.loopCount;
    return picture;
}

}  // namespace vl::gdi::detail
