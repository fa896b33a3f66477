// A picture as controls hold it: the file it came from, its size in pixels and its pixels.
// LoadPicture reads a GIF, PNG, BMP, ICO or CUR file (the first frame of an animation); an
// empty picture has no file, no size and no pixels.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vl::gdi {
class Image;
}

namespace vl::forms {

class Picture {
public:
    Picture() = default;
    bool empty() const { return !image_; }
    const std::u16string& file() const { return file_; }
    int width() const;  // pixels
    int height() const;
    const std::shared_ptr<const gdi::Image>& image() const { return image_; }

private:
    friend Picture LoadPicture(std::u16string_view file);
    // A picture of pixels made in code (a form's own small icons); it has no file.
    Picture PictureOfImage(std::shared_ptr<const gdi::Image> image);
    friend Picture PictureOfImage(std::shared_ptr<const gdi::Image> image);
    std::u16string file_;
    std::shared_ptr<const gdi::Image> image_;
};

// The picture in `file` (a Windows path, as the system builds them); "" gives an empty picture.
// Error 53 ("File not found") when there is no such file, 481 ("Invalid picture") when it is
// not a picture, or a damaged one.
Picture LoadPicture(std::u16string_view file);
// A picture of pixels made in code (a form's own small icons); it has no file.
Picture PictureOfImage(std::shared_ptr<const gdi::Image> image);

}  // namespace vl::forms
