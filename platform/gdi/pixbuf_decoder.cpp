// PNG, BMP, ICO and CUR through gdk-pixbuf's loaders.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/decoders.h"

namespace vl::gdi::detail {

namespace {

// The top byte is widened before its shift, since a value of 0x80 or more shifted by 24 does not
// fit an int. Callers check that four bytes are there.
std::uint32_t Little32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint32_t Big32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// Widened before negating: the magnitude of -2147483648 does not fit 32 bits. A BMP gives a
// negative height when its rows run from the top down.
std::int64_t Magnitude(std::int32_t v) {
    return v < 0 ? -std::int64_t(v) : v;
}

// Whether the size a PNG or BMP header announces may be decoded; read before any loader
// allocates for it.
bool AnnouncedSizeAllowed(std::span<const std::uint8_t> b, PictureFormat format) {
    // After the 8-byte signature and the first chunk's length and type come width and height,
    // big-endian, at 16 and 20; 24 bytes hold both.
    if (format == PictureFormat::kPng && b.size() >= 24)
        return WithinLimits(Big32(b, 16), Big32(b, 20));
    if (format == PictureFormat::kBmp && b.size() >= 26) {
        // The 12-byte core header has 16-bit sides at 18 and 20, where longer headers have 32-bit
        // ones at 18 and 22. The 26 bytes checked above cover either layout.
        if (Little32(b, 14) == 12) return WithinLimits(b[18] | b[19] << 8, b[20] | b[21] << 8);
        return WithinLimits(Magnitude(std::int32_t(Little32(b, 18))),
                            Magnitude(std::int32_t(Little32(b, 22))));
    }
    // Icons, cursors and headers too short to read pass here; OnSizePrepared tests the size again
    // once the loader knows it.
    return true;
}

std::uint16_t Little16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}

// gdk-pixbuf's loaders read incrementally and hand back what they have when the data stops
// early, so a truncated file would give a partial picture. Each format's own bookkeeping tells
// whether the whole file is there.
std::optional<std::string> Incomplete(std::span<const std::uint8_t> b, PictureFormat format) {
    switch (format) {
        case PictureFormat::kPng: {
            // The last chunk is IEND: no data, its type, and that type's fixed checksum.
            constexpr std::uint8_t kEnd[] = {0,   0,   0,    0,    'I',  'E',
                                             'N', 'D', 0xAE, 0x42, 0x60, 0x82};
            // The end chunk must be the very last bytes, so a PNG with anything appended is
            // refused too.
            if (b.size() < 8 + sizeof kEnd ||
                !std::equal(std::begin(kEnd), std::end(kEnd), b.end() - sizeof kEnd)) {
                return "the PNG does not end with its end chunk";
            }
            return std::nullopt;
        }
        case PictureFormat::kBmp: {
            if (b.size() < 14 + 12) return "the BMP header is cut off";
            const std::uint32_t headerSize = Little32(b, 14);
            // Added in 64 bits, so a header size near the 32-bit limit cannot wrap round and pass.
            if (headerSize < 12 || b.size() < 14 + std::uint64_t(headerSize)) {
                return "the BMP header is cut off";
            }
            // Every header but the 12-byte core one holds at least the 16 bytes read below.
            if (headerSize != 12 && headerSize < 16) return "the BMP header is too short";
            const bool core = headerSize == 12;
            const std::int64_t width = core ? Little16(b, 18) : std::int32_t(Little32(b, 18));
            const std::int64_t height =
                core ? Little16(b, 20) : Magnitude(std::int32_t(Little32(b, 22)));
            const std::int64_t bits = core ? Little16(b, 24) : Little16(b, 28);
            // Compression ends 20 bytes into the header and the image size 24 bytes in; a header
            // too short for a field counts as having 0 there, which for compression means
            // uncompressed.
            const std::uint32_t compression = core || headerSize < 20 ? 0 : Little32(b, 30);
            const std::uint32_t imageSize = core || headerSize < 24 ? 0 : Little32(b, 34);
            const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
            // Rows are padded to whole 4-byte words: 3 pixels of 24 bits are 72 bits, (72 + 31) /
            // 32 = 3 words, 12 bytes a row. The length of compressed pixels cannot be worked out
            // from the sides, so the header's own figure is used.
            const std::int64_t needed =
                uncompressed ? (width * bits + 31) / 32 * 4 * height : std::int64_t(imageSize);
            // Byte 10 holds the offset of the pixels. A negative width makes the need negative,
            // and the floor of 0 keeps that from turning into a huge unsigned number.
            if (std::uint64_t(Little32(b, 10)) + std::uint64_t(std::max<std::int64_t>(0, needed)) >
                b.size()) {
                return "the BMP's pixels are cut off";
            }
            return std::nullopt;
        }
        case PictureFormat::kIco:
        case PictureFormat::kCur: {
            const std::size_t count = Little16(b, 4);
            // The directory is 6 bytes and then 16 for each entry, so two images need 38 bytes.
            // This must come before the loop, which reads the entries unchecked.
            if (b.size() < 6 + 16 * count) return "the icon directory is cut off";
            for (std::size_t i = 0; i < count; ++i) {
                // Size and offset are kept in 64 bits so that their sum cannot wrap below the
                // file's length.
                const std::uint64_t bytes = Little32(b, 6 + 16 * i + 8);
                const std::uint64_t offset = Little32(b, 6 + 16 * i + 12);
                if (offset + bytes > b.size()) return "an icon image is cut off";
            }
            return std::nullopt;
        }
        case PictureFormat::kGif:
            break;
    }
    return std::nullopt;
}

// Cursors share the icon loader. GIF has no name here because DecodePicture sends it to its own
// decoder.
const char* LoaderName(PictureFormat format) {
    switch (format) {
        case PictureFormat::kPng:
            return "png";
        case PictureFormat::kBmp:
            return "bmp";
        case PictureFormat::kIco:
        case PictureFormat::kCur:
            return "ico";
        case PictureFormat::kGif:
            break;
    }
    return nullptr;
}

// Carries the verdict out of the signal handler, which returns nothing. The loader holds its bare
// address, so it must live until the loader is closed.
struct SizeCheck {
    bool tooLarge = false;
};

// Runs inside the loader's write or close, once the size is known and before the pixels are
// allocated.
void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    if (WithinLimits(width, height)) return;
    static_cast<SizeCheck*>(data)->tooLarge = true;
    gdk_pixbuf_loader_set_size(loader, 1, 1);  // keep the loader from allocating it
}

// Nothing when the option is absent, does not begin with a number or overflows an int.
std::optional<int> IntegerOption(GdkPixbuf* pixbuf, const char* key) {
    const char* text = gdk_pixbuf_get_option(pixbuf, key);
    if (!text) return std::nullopt;
    int value = 0;
    const char* end = text + std::strlen(text);
    if (std::from_chars(text, end, value).ec != std::errc()) return std::nullopt;
    return value;
}

// Rows start a stride apart and may carry padding, so each is found from the stride and walked by
// channels, 3 or 4 bytes a pixel. A pixbuf holds straight alpha, as FromPixels expects; without an
// alpha channel each pixel becomes opaque.
Image ToImage(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8* data = gdk_pixbuf_read_pixels(pixbuf);
    std::vector<Rgba> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const guint8* p = data + std::ptrdiff_t(y) * stride;
        for (int x = 0; x < width; ++x, p += channels) {
            pixels.push_back({p[0], p[1], p[2], alpha ? p[3] : std::uint8_t(255)});
        }
    }
    return Image::FromPixels(width, height, pixels);
}

struct LoaderRelease {
    void operator()(GdkPixbufLoader* loader) const { g_object_unref(loader); }
};
struct ErrorRelease {
    void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

// The checks on the raw bytes come first, size before completeness, so what they refuse never
// reaches a loader. The loader is then fed everything in one write and closed before its result is
// looked at.
PictureResult DecodeWithPixbuf(std::span<const std::uint8_t> bytes, PictureFormat format) {
    if (!AnnouncedSizeAllowed(bytes, format)) {
        return Failed(PictureError::kTooLarge, "the picture is larger than allowed");
    }
    if (const auto missing = Incomplete(bytes, format))
        return Failed(PictureError::kCorrupt, *missing);
    GError* rawError = nullptr;
    std::unique_ptr<GdkPixbufLoader, LoaderRelease> loader(
        gdk_pixbuf_loader_new_with_type(LoaderName(format), &rawError));
    std::unique_ptr<GError, ErrorRelease> error(rawError);
    if (!loader) {
        return Failed(PictureError::kUnreadable,
                      std::string("no image loader: ") + (error ? error->message : "?"));
    }
    SizeCheck sizeCheck;
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(OnSizePrepared), &sizeCheck);

    bool loaded = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &rawError);
    // A loader is always closed, also after a failed write (it says so otherwise).
    GError* closeError = nullptr;
    // The close stands left of && so that it runs even when the write failed. It is asked for an
    // error only after a good write, which leaves the first failure as the one reported.
    loaded = gdk_pixbuf_loader_close(loader.get(), loaded ? &closeError : nullptr) && loaded;
    if (!rawError)
        rawError = closeError;
    else if (closeError)
        g_error_free(closeError);
    error.reset(rawError);

    // Tested before the outcome of loading: with the size set to 1 by 1 the loader may well
    // succeed, and that tiny picture must not be returned.
    if (sizeCheck.tooLarge)
        return Failed(PictureError::kTooLarge, "the picture is larger than allowed");
    // The loader owns this pixbuf, so it is not released here. ToImage copies the pixels, which
    // lets the picture outlive the loader.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!loaded || !pixbuf) {
        return Failed(PictureError::kCorrupt, error ? error->message : "damaged or truncated");
    }

    Picture picture;
    picture.format = format;
    picture.size = {gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)};
    picture.frames.push_back({std::make_shared<const Image>(ToImage(pixbuf)), 0});
    if (format == PictureFormat::kCur) {
        const auto x = IntegerOption(pixbuf, "x_hot");
        const auto y = IntegerOption(pixbuf, "y_hot");
        // A hot spot needs both coordinates; with either missing the cursor still loads, without
        // one.
        if (x && y) picture.hotSpot = POINT{*x, *y};
    }
    return picture;
}

}  // namespace vl::gdi::detail
