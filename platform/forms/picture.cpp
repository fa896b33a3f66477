/*
 * Builds picture values from image files or ready-made pixels and turns load failures into the
 * language's run-time errors.
 */
#include "platform/forms/picture.h"

#include "platform/gdi/picture.h"
#include "platform/vb/error.h"

namespace vl::forms {

int Picture::width() const {
    return image_ ? image_->width() : 0;
}

int Picture::height() const {
    return image_ ? image_->height() : 0;
}

Picture LoadPicture(std::u16string_view file) {
    Picture picture;
    if (file.empty()) return picture;
    const gdi::PictureResult loaded = gdi::LoadPicture(file);
    if (!loaded) {
        if (loaded.failure().error == gdi::PictureError::kNotFound) vb::Raise(vb::kFileNotFound);
        vb::Raise(481, {}, u"Invalid picture");
    }
    picture.file_ = file;
    // Reached only when loading succeeded, since both failure paths leave through Raise. Copies of
    // the picture share this image rather than its pixels being duplicated.
    picture.image_ = loaded->frames.front().image;
    return picture;
}

Picture PictureOfImage(std::shared_ptr<const gdi::Image> image) {
    Picture picture;
    picture.image_ = std::move(image);
    return picture;
}

}  // namespace vl::forms
