// A picture as controls hold it: the file it came from and its size in pixels. LoadPicture reads
// a GIF, PNG, BMP, ICO or CUR file; an empty picture has no file and no size.
#pragma once

#include <string>
#include <string_view>

namespace vl::forms {

class Picture {
public:
    Picture() = default;
    bool empty() const { return file_.empty(); }
    const std::u16string& file() const { return file_; }
    int width() const { return width_; }  // pixels
    int height() const { return height_; }

private:
    friend Picture LoadPicture(std::u16string_view file);
    std::u16string file_;
    int width_ = 0;
    int height_ = 0;
};

// The picture in `file` (a Windows path, as the system builds them); "" gives an empty picture.
// Error 53 ("File not found") when there is no such file, 481 ("Invalid picture") when it is
// not a picture.
Picture LoadPicture(std::u16string_view file);

}  // namespace vl::forms
