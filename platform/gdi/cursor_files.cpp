/*
 * Turns a picture file into a cursor or icon handle: the file is decoded, formats other than
 * cursor and icon are refused, and the first image is packed into a CursorImage for the window
 * system. Loading a cursor and extracting an icon share this path, and each refusal here sets the
 * thread's last error before returning 0.
 */
#include "platform/gdi/cursor_files.h"

#include "platform/gdi/picture.h"
#include "platform/win/last_error.h"

namespace vl::gdi {
namespace {

LSTATUS ErrorOf(PictureError error) {
    switch (error) {
        case PictureError::kNotFound:
            return ERROR_FILE_NOT_FOUND;
        case PictureError::kUnreadable:
            return ERROR_ACCESS_DENIED;
        case PictureError::kTooLarge:
            return ERROR_NOT_ENOUGH_MEMORY;
        case PictureError::kUnknownFormat:
        case PictureError::kCorrupt:
            // Both leave the switch for the ERROR_BAD_FORMAT below it.
            break;
    }
    return win::ERROR_BAD_FORMAT;
}

win::HCURSOR CursorFromFile(std::u16string_view path) {
    const PictureResult picture = LoadPicture(path);
    if (!picture) {
        win::SetLastError(ErrorOf(picture.failure().error));
        return 0;
    }
    if (picture->format != PictureFormat::kCur && picture->format != PictureFormat::kIco) {
        win::SetLastError(win::ERROR_BAD_FORMAT);
        return 0;
    }
    const Image& image = picture->first();
    win::CursorImage cursor;
    cursor.source = std::u16string(path);
    cursor.width = image.width();
    cursor.height = image.height();
    // Without a hot spot in the file the middle is used: (16, 16) for a 32 by 32 image.
    cursor.hotSpot = picture->hotSpot.value_or(POINT{image.width() / 2, image.height() / 2});
    cursor.pixels.reserve(std::size_t(image.width()) * std::size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Rgba p = image.At(x, y);
            // Packed with alpha in the top byte, then red, green and blue: opaque red is
            // 0xFFFF0000.
            cursor.pixels.push_back(std::uint32_t(p.a) << 24 | std::uint32_t(p.r) << 16 |
                                    std::uint32_t(p.g) << 8 | p.b);
        }
    return win::CreateCursorFromImage(std::move(cursor));
}

}  // namespace

win::HCURSOR LoadCursorFromFile(std::u16string_view path) {
    return CursorFromFile(path);
}

win::HICON ExtractIcon(std::u16string_view path, int index) {
    if (index != 0) {
        win::SetLastError(win::ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    return CursorFromFile(path);
}

}  // namespace vl::gdi
