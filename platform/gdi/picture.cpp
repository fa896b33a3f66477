/*
 * Turns a picture file, or its bytes, into a Picture or a failure with its reason. LoadPicture
 * checks the file, reads it whole and passes the bytes to DecodePicture, which asks SniffFormat
 * for the format and sends GIFs to one decoder and the other formats to another. Bytes of no known
 * format reach neither decoder.
 */
#include "platform/gdi/picture.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/gdi/decoders.h"
#include "platform/win/paths.h"

namespace vl::gdi {

namespace {

// Picture files larger than this are refused without reading them.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024 * 1024;

// The length is compared first, so input shorter than the magic is never read past its end.
bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

}  // namespace

std::optional<PictureFormat> SniffFormat(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
        StartsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'})) {
        return PictureFormat::kGif;
    }
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
        return PictureFormat::kPng;
    if (StartsWith(bytes, {'B', 'M'})) return PictureFormat::kBmp;
    // An icon directory: reserved 0, type 1 (icon) or 2 (cursor), at least one entry.
    if (bytes.size() >= 6 && bytes[0] == 0 && bytes[1] == 0 && bytes[3] == 0 &&
        (bytes[4] != 0 || bytes[5] != 0)) {
        // Byte 2 is the low byte of the type; any other type falls through to no format.
        if (bytes[2] == 1) return PictureFormat::kIco;
        if (bytes[2] == 2) return PictureFormat::kCur;
    }
    return std::nullopt;
}

PictureResult DecodePicture(std::span<const std::uint8_t> bytes) {
    const std::optional<PictureFormat> format = SniffFormat(bytes);
    if (!format) return detail::Failed(PictureError::kUnknownFormat, "not a picture file");
    if (*format == PictureFormat::kGif) return detail::DecodeGif(bytes);
    return detail::DecodeWithPixbuf(bytes, *format);
}

PictureResult LoadPicture(std::u16string_view path) {
    const std::filesystem::path file = win::ToHostPath(path);
    std::error_code error;
    const bool isFile = std::filesystem::is_regular_file(file, error);
    // A folder is not a regular file either, so existence tells the two failures apart: a folder
    // is unreadable, a missing name is not found.
    if (!isFile) {
        return detail::Failed(std::filesystem::exists(file, error) ? PictureError::kUnreadable
                                                                   : PictureError::kNotFound,
                              file.string());
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return detail::Failed(PictureError::kUnreadable, file.string());
    // Tested before the buffer is allocated; a file of exactly 256 MB still passes.
    if (size > kMaxFileBytes) return detail::Failed(PictureError::kTooLarge, file.string());
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    // A read that comes up short, as when the file shrank since its size was asked, counts as a
    // failure, so a half-filled buffer is not decoded.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        return detail::Failed(PictureError::kUnreadable, file.string());
    }
    return DecodePicture(bytes);
}

}  // namespace vl::gdi
