/*
 * Implements the label, frame, picture box and image controls, and the image list that holds
 * pictures for others. The controls turn user clicks into events and fit themselves to their
 * contents by measuring in pixels and calling Move in twips. Their GetOwn and LetOwn serve
 * properties by name, with writes passing through the ordinary setters. The image list numbers its
 * entries from 1 and reports misuse through RaiseCollectionError.
 */
#include "platform/forms/static_controls.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/forms/drawing.h"
#include "platform/forms/form.h"
#include "platform/forms/late_binding.h"
#include "platform/forms/twips.h"
#include "platform/gdi/fonts.h"
#include "platform/vb/error.h"
#include "platform/win/window.h"

namespace vl::forms {

namespace {
// The error numbers of the common controls' collections.
constexpr std::int32_t kIndexOutOfBounds = 35600;
constexpr std::int32_t kElementNotFound = 35601;
constexpr std::int32_t kKeyNotUnique = 35602;
}  // namespace

// The cases need no break because vb::Raise does not return; Item by key relies on the same thing
// when it ends without a return. Any number but the first two gets the duplicate key text.
void RaiseCollectionError(std::int32_t number) {
    switch (number) {
        case kIndexOutOfBounds:
            vb::Raise(number, {}, u"Index out of bounds");
        case kElementNotFound:
            vb::Raise(number, {}, u"Element not found");
        default:
            vb::Raise(number, {}, u"Key is not unique in collection");
    }
}

// Label.

std::unique_ptr<Control> Label::MakeSibling() const {
    return std::unique_ptr<Label>(new Label(*this));
}

void Label::UserClick(win::POINT) {
    Raise(Click);
}

bool Label::UserDoubleClick(win::POINT) {
    Raise(DblClick);
    return true;
}

void Label::AutoSize(bool on) {
    autoSize_ = on;
    FitCaption();
}

// The top left corner stays put, so the label grows to the right and downwards; with word wrap the
// width stays too and only the height changes.
void Label::FitCaption() {
    if (!autoSize_) return;
    const win::SIZE size =
        gdi::GetTextBlockExtent(drawing::GdiFont(GetFont()), drawing::ShownText(Caption()));
    Move(Left(), Top(), wordWrap_ ? Width() : PixelsToTwipsX(size.cx), PixelsToTwipsY(size.cy));
}

// The label passes its access key on: the focus goes to the next control in the tab order, such as
// the text box it describes, and nothing happens if there is none.
void Label::AccessKeyPressed() {
    if (Control* next = form_.NextInTabOrder(this, false)) next->SetFocus();
}

bool Label::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"Alignment")) {
        out = com::Variant(LONG(alignment_));
    } else if (IsMember(name, u"AutoSize")) {
        out = com::Variant(autoSize_);
    } else if (IsMember(name, u"BackStyle")) {
        out = com::Variant(LONG(backStyle_));
    } else if (IsMember(name, u"WordWrap")) {
        out = com::Variant(wordWrap_);
    } else {
        // Names that are not the label's own are left to the base class, which decides whether
        // they exist.
        return CaptionedControl::GetOwn(name, out);
    }
    return true;
}

bool Label::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"Alignment")) {
        Alignment(LongOf(value));
    } else if (IsMember(name, u"AutoSize")) {
        AutoSize(BoolOf(value));
    } else if (IsMember(name, u"BackStyle")) {
        BackStyle(LongOf(value));
    } else if (IsMember(name, u"WordWrap")) {
        WordWrap(BoolOf(value));
    } else {
        return CaptionedControl::LetOwn(name, value);
    }
    return true;
}

// Frame.

std::unique_ptr<Control> Frame::MakeSibling() const {
    return std::unique_ptr<Frame>(new Frame(*this));
}

void Frame::UserClick(win::POINT) {
    Raise(Click);
}

void Frame::AccessKeyPressed() {
    // The first control inside the frame, in the tab order, that can take the focus.
    Control* first = nullptr;
    // Only direct children count, so a control inside a nested frame is passed over. On equal tab
    // indexes the one listed first wins.
    for (Control* c : form_.ControlsNow())
        if (c->Container() == this && c->TabStop() && c->CanTakeFocus() &&
            (!first || c->TabIndex() < first->TabIndex()))
            first = c;
    if (first) first->SetFocus();
}

// Picture box.

std::unique_ptr<Control> PictureBox::MakeSibling() const {
    return std::unique_ptr<PictureBox>(new PictureBox(*this));
}

// The box is fitted before the repaint is requested, so the request is made at the final size.
void PictureBox::SetPicture(Picture picture) {
    picture_ = std::move(picture);
    FitPicture();
    Invalidate();
}

void PictureBox::AutoSize(bool on) {
    autoSize_ = on;
    FitPicture();
}

// As Dock reads the numbers: 0 leaves the box where it is, 1 is the top edge, 2 the bottom, 3 the
// left and 4 the right.
void PictureBox::Align(int align) {
    if (align < 0 || align > 4) vb::Raise(vb::kInvalidPropertyValue);
    align_ = align;
    Dock();
}

void PictureBox::Dock() {
    const win::HWND window = form_.WindowOf(nullptr);
    // Only a box placed directly on the form docks, and only once the form has a window. The
    // docking_ flag is set around the Move below, so a Dock call arriving during it returns at
    // once.
    if (align_ == 0 || Container() || !window || docking_) return;
    const win::RECT client = win::GetClientRect(window);
    const int w = PixelsToTwipsX(client.width()), h = PixelsToTwipsY(client.height());
    int left = 0, top = 0, width = Width(), height = Height();
    if (align_ == 1 || align_ == 2) width = w;
    if (align_ == 3 || align_ == 4) height = h;
    // The box keeps its own thickness and spans the edge: in a client area of 6000 by 4000 twips,
    // a bottom box 500 high goes to top 3500 with width 6000.
    if (align_ == 2) top = h - height;
    if (align_ == 4) left = w - width;
    // Already in place, so no needless Move is made.
    if (left == Left() && top == Top() && width == Width() && height == Height()) return;
    docking_ = true;
    Move(left, top, width, height);
    docking_ = false;
}

void PictureBox::FitPicture() {
    if (!autoSize_ || picture_.empty()) return;
    // Any border style but 0 reserves 2 pixels on each side: a picture 100 pixels wide makes the
    // box 104 wide.
    const int border = borderStyle_ ? 2 : 0;
    Move(Left(), Top(), PixelsToTwipsX(picture_.width() + 2 * border),
         PixelsToTwipsY(picture_.height() + 2 * border));
}

void PictureBox::UserClick(win::POINT) {
    Raise(Click);
}

bool PictureBox::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (IsMember(name, u"Align")) {
        out = com::Variant(LONG(align_));
    } else if (IsMember(name, u"AutoRedraw")) {
        out = com::Variant(autoRedraw_);
    } else if (IsMember(name, u"AutoSize")) {
        out = com::Variant(autoSize_);
    } else if (IsMember(name, u"BorderStyle")) {
        out = com::Variant(LONG(borderStyle_));
    } else {
        return false;
    }
    return true;
}

bool PictureBox::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"Picture")) {
        // The value is a file path, and empty text clears the picture. LoadPicture raises before
        // SetPicture runs, so a bad file leaves the old picture in place.
        SetPicture(LoadPicture(TextOf(value)));
    } else if (IsMember(name, u"Align")) {
        Align(LongOf(value));
    } else if (IsMember(name, u"AutoRedraw")) {
        AutoRedraw(BoolOf(value));
    } else if (IsMember(name, u"AutoSize")) {
        AutoSize(BoolOf(value));
    } else if (IsMember(name, u"BorderStyle")) {
        BorderStyle(LongOf(value));
    } else {
        return false;
    }
    return true;
}

// Image.

std::unique_ptr<Control> Image::MakeSibling() const {
    return std::unique_ptr<Image>(new Image(*this));
}

// Without stretching the control takes the picture's size; with it, or for an empty picture, the
// size stays.
void Image::SetPicture(Picture picture) {
    picture_ = std::move(picture);
    if (!stretch_ && !picture_.empty())
        Move(Left(), Top(), PixelsToTwipsX(picture_.width()), PixelsToTwipsY(picture_.height()));
    Invalidate();
}

void Image::UserClick(win::POINT) {
    Raise(Click);
}

bool Image::GetOwn(std::u16string_view name, com::Variant& out) const {
    if (!IsMember(name, u"Stretch")) return false;
    out = com::Variant(stretch_);
    return true;
}

bool Image::LetOwn(std::u16string_view name, const com::Variant& value) {
    if (IsMember(name, u"Picture")) {
        SetPicture(LoadPicture(TextOf(value)));
    } else if (IsMember(name, u"Stretch")) {
        Stretch(BoolOf(value));
    } else {
        return false;
    }
    return true;
}

// Image list.

ImageList::ListImage& ImageList::Add(int index, std::u16string_view key, Picture picture) {
    // Keys are unique regardless of letter case, but any number of images may have none. Both
    // checks precede the insertion, so a refused Add leaves the list unchanged.
    if (!key.empty())
        for (const ListImage& image : images_)
            if (text::EqualsNoCase(image.Key, key)) RaiseCollectionError(kKeyNotUnique);
    if (index < 0 || index > Count() + 1) RaiseCollectionError(kIndexOutOfBounds);
    // Index 0 appends; otherwise it is the position the new image takes. With three images, 2
    // inserts at offset 1, 4 appends and 5 has been refused.
    const int at = index == 0 ? Count() : index - 1;
    images_.insert(images_.begin() + at, ListImage{0, std::u16string(key), std::move(picture)});
    Renumber();
    // The reference points into the list, so it must not be kept across a later Add or Remove.
    return images_[at];
}

const ImageList::ListImage& ImageList::Item(int index) const {
    if (index < 1 || index > Count()) RaiseCollectionError(kIndexOutOfBounds);
    return images_[index - 1];
}

const ImageList::ListImage& ImageList::Item(std::u16string_view key) const {
    for (const ListImage& image : images_)
        if (text::EqualsNoCase(image.Key, key)) return image;
    RaiseCollectionError(kElementNotFound);
}

void ImageList::Remove(int index) {
    // Called for its range check alone, which raises before the erase can use a bad position.
    Item(index);
    images_.erase(images_.begin() + (index - 1));
    Renumber();
}

void ImageList::Renumber() {
    // Restores the rule that Index equals the position counted from 1; Add inserts with 0 and
    // depends on this to fill it in.
    for (std::size_t i = 0; i < images_.size(); ++i)
        images_[i].Index = static_cast<int>(i) + 1;
}

}  // namespace vl::forms
