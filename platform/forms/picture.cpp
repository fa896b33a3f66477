#include "platform/forms/picture.h"

#include <filesystem>

#include "platform/vb/error.h"
#include "platform/win/paths.h"

namespace vl::forms {

Picture LoadPicture(std::u16string_view file) {
    Picture picture;
    if (file.empty()) return picture;
    const std::filesystem::path path = win::ToHostPath(file);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) vb::Raise(vb::kFileNotFound);
    picture.file_ = file;
    return picture;
}

}  // namespace vl::forms
